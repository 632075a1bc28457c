// The entries of the description list: one line per file, its name (plain or
// between double quotes), a separating byte and its description.
#ifndef WYVO_INPUT_DESCRIPTION_LIST_H_
#define WYVO_INPUT_DESCRIPTION_LIST_H_

#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

#include "input/line_reader.h"
#include "input/settings.h"

namespace wyvo {

// A file name of at most 127 bytes and its terminator.
inline constexpr std::size_t NAME_CAPACITY = 128;

// A description fitted to the title field, followed by a NUL.
using Title = std::array<char, FIELD_WIDTH + 1>;

struct DescriptionEntry {
  std::array<char, NAME_CAPACITY> file_name{};  // NUL-terminated
  Title title{};

  [[nodiscard]] const char* name() const { return file_name.data(); }
};

// A line whose name does not fit NAME_CAPACITY. Cutting the name would name
// another file, so the line is reported and holds no entry.
struct NameTooLong {
  std::string_view file_name;  // lives in the parsed line
};

// What one line holds: nothing, an entry, or a name too long to take.
using ParsedLine = std::variant<std::monostate, DescriptionEntry, NameTooLong>;

// The front of `description`, cut to 30 bytes at a character (fit_text),
// padded with blanks to 30, and a NUL.
[[nodiscard]] Title fit_title(std::string_view description);

// Parses the content of one line. For an entry, also sets the title of
// `fields`; for anything else, `fields` are left as they are.
[[nodiscard]] ParsedLine parse_description_entry(std::string_view content,
                                                 TagFields& fields);

// Parses the piece of the list's line read last into `line`, as
// parse_description_entry does. A line longer than a piece whose first piece
// holds a description is looked along for a 0x04 (TextInput::find_data_mark):
// with one, it is one entry, the rest of the line no other, and the bytes
// after its 0x04 tell a multi-line description also when they lie beyond the
// piece; without one, its later pieces are lines of their own as ever.
[[nodiscard]] ParsedLine parse_listed_line(
    TextInput& list, std::span<const char, LINE_CAPACITY> line,
    TagFields& fields);

}  // namespace wyvo

#endif  // WYVO_INPUT_DESCRIPTION_LIST_H_
