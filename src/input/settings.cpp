#include "input/settings.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace wyvo {
namespace {

// One line of the settings file: the field it sets (none for the first two
// lines, which only have to be there) and the message when it is missing.
struct SettingsLine {
  std::span<char> field;
  const char* missing_message;
};

void print_field(const char* format, std::span<const char> field) {
  // Fields never hold a NUL, so the precision prints every byte.
  std::printf(format, static_cast<int>(field.size()), field.data());
}

}  // namespace

bool read_settings(TextInput& settings, std::span<char, LINE_CAPACITY> line,
                   TagFields& fields) {
  const SettingsLine lines[] = {
      {{}, "\nError in file wyvo.cfg\n"},
      {{}, "\nError in file wyvo.cfg\n"},
      {fields.artist, "\nError in file wyvo.cfg (Artist field)\n"},
      {fields.album, "\nError in file wyvo.cfg (Album field)\n"},
      {fields.year, "\nError in file wyvo.cfg (Year field)\n"},
      {fields.comment, "\nError in file wyvo.cfg (Comment field)\n"},
  };
  for (const SettingsLine& setting : lines) {
    if (!read_line(settings, line)) {
      std::fputs(setting.missing_message, stdout);
      return false;
    }
    // The field still holds its blanks: the value covers their front part.
    const std::string_view value = line_content(line);
    std::copy_n(value.begin(), std::min(value.size(), setting.field.size()),
                setting.field.begin());
  }
  return true;
}

void print_settings_summary(const TagFields& fields) {
  print_field(" Artist: [%.*s]\n", fields.artist);
  print_field("  Album: [%.*s]\n", fields.album);
  print_field("   Year: [%.*s]\n", fields.year);
  print_field("Comment: [%.*s]\n", fields.comment);
  std::fputs("=========================================\n\n", stdout);
}

}  // namespace wyvo
