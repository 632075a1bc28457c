// The text of an ID3v1 record: the fields every tag of a run is built from.
#ifndef WYVO_TAG_TAG_FIELDS_H_
#define WYVO_TAG_TAG_FIELDS_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace wyvo {

inline constexpr std::size_t IDENTIFIER_WIDTH = 3;
inline constexpr std::size_t FIELD_WIDTH = 30;
inline constexpr std::size_t YEAR_WIDTH = 4;

// The identifier that begins every ID3v1 record, and by which an old record
// at the end of a file is found.
inline constexpr std::array<char, IDENTIFIER_WIDTH> TAG_IDENTIFIER{'T', 'A',
                                                                   'G'};

using TextField = std::array<char, FIELD_WIDTH>;

inline constexpr TextField BLANK_FIELD = [] {
  TextField field{};
  field.fill(' ');
  return field;
}();

// The text of a tag. Every field holds exactly its width, padded on the right
// with blanks, and never a NUL, CR or LF. The record begins with
// TAG_IDENTIFIER, which is no field of the settings.
struct TagFields {
  TextField title = BLANK_FIELD;
  TextField artist = BLANK_FIELD;
  TextField album = BLANK_FIELD;
  std::array<char, YEAR_WIDTH> year{' ', ' ', ' ', ' '};
  TextField comment = BLANK_FIELD;
};

// Puts the front of `text` into `field`, which holds blanks: all of it when
// it fits, else as many bytes as fit, but never part of a character. A text
// that is well-formed UTF-8 with a byte over 0x7F (but for a character cut
// off at its very end) is cut between its characters, and on a system whose
// code page for names has characters of two bytes (Windows in Japanese, Chinese
// or Korean) any other text is cut between those; any other text is cut at the
// field's width. Bytes of the field past the cut keep their blanks.
void fit_text(std::string_view text, std::span<char> field);

}  // namespace wyvo

#endif  // WYVO_TAG_TAG_FIELDS_H_
