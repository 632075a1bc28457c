#include "input/settings.h"

#include <algorithm>
#include <string_view>

namespace wyvo {
namespace {

// One line of the settings file: the field it sets (none for the first two
// lines, which only have to be there) and the message when it is missing.
struct SettingsLine {
  std::span<char> field;
  const char* missing_message;
};

// A value in UTF-8 beyond doubt is shown so, also without a byte order mark.
void print_field(const Report& report, std::string_view label,
                 std::span<const char> field, platform::NameCoding coding) {
  const std::string_view value(field.data(), field.size());
  if (is_utf8_beyond_ascii(value)) coding = platform::NameCoding::Utf8;
  report.print({label, Report::from_inputs(value, coding), "]\n"});
}

}  // namespace

bool read_settings(TextInput& settings, std::span<char, LINE_CAPACITY> line,
                   TagFields& fields, const Report& report) {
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
      report.print({setting.missing_message});
      return false;
    }
    // The field still holds its blanks: the value covers their front part.
    fit_text(line_content(line), setting.field);
  }
  return true;
}

void print_settings_summary(const TagFields& fields, const Report& report,
                            platform::NameCoding coding) {
  print_field(report, " Artist: [", fields.artist, coding);
  print_field(report, "  Album: [", fields.album, coding);
  print_field(report, "   Year: [", fields.year, coding);
  print_field(report, "Comment: [", fields.comment, coding);
  report.print({"=========================================\n\n"});
}

}  // namespace wyvo
