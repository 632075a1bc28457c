#include "input/settings.h"

namespace wyvo {
namespace {

// One line of the settings file: the field it sets (none for the first two
// lines, which only have to be there) and what is missing without it.
struct SettingsLine {
  std::span<char> field;
  MissingLine when_missing;
};

}  // namespace

MissingLine read_settings(TextInput& settings,
                          std::span<char, LINE_CAPACITY> line,
                          TagFields& fields) {
  const SettingsLine lines[] = {
      {{}, MissingLine::Free},
      {{}, MissingLine::Free},
      {fields.artist, MissingLine::Artist},
      {fields.album, MissingLine::Album},
      {fields.year, MissingLine::Year},
      {fields.comment, MissingLine::Comment},
  };
  for (const SettingsLine& setting : lines) {
    if (!read_line(settings, line)) return setting.when_missing;
    // The field still holds its blanks: the value covers their front part.
    fit_text(line_content(line), setting.field);
  }
  return MissingLine::None;
}

}  // namespace wyvo
