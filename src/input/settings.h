// The settings file: six lines that give the artist, album, year and comment
// shared by every tag of a run.
#ifndef WYVO_INPUT_SETTINGS_H_
#define WYVO_INPUT_SETTINGS_H_

#include <array>
#include <cstddef>
#include <span>

#include "input/line_reader.h"
#include "run/report.h"

namespace wyvo {

inline constexpr std::size_t IDENTIFIER_WIDTH = 3;
inline constexpr std::size_t FIELD_WIDTH = 30;
inline constexpr std::size_t YEAR_WIDTH = 4;

// The identifier that begins every ID3v1 record, and by which an old record
// at the end of a file is found.
inline constexpr std::array<char, IDENTIFIER_WIDTH> TAG_IDENTIFIER{'T', 'A',
                                                                   'G'};

using TextField = std::array<char, FIELD_WIDTH>;

inline constexpr TextField blank_field = [] {
  TextField field{};
  field.fill(' ');
  return field;
}();

// The text of a tag. Every field holds exactly its width, padded on the right
// with blanks, and never a NUL, CR or LF.
struct TagFields {
  std::array<char, IDENTIFIER_WIDTH> identifier = TAG_IDENTIFIER;
  TextField title = blank_field;
  TextField artist = blank_field;
  TextField album = blank_field;
  std::array<char, YEAR_WIDTH> year{' ', ' ', ' ', ' '};
  TextField comment = blank_field;
};

// Reads the six settings lines from `settings` into `fields`, which must be
// in their initial state. Returns false after printing the message for the
// first missing line to `report`; no further line is read then.
[[nodiscard]] bool read_settings(TextInput& settings,
                                 std::span<char, LINE_CAPACITY> line,
                                 TagFields& fields, const Report& report);

// Prints the artist, album, year and comment as the report's opening lines.
void print_settings_summary(const TagFields& fields, const Report& report);

}  // namespace wyvo

#endif  // WYVO_INPUT_SETTINGS_H_
