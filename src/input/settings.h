// The settings file: six lines that give the artist, album, year and comment
// shared by every tag of a run.
#ifndef WYVO_INPUT_SETTINGS_H_
#define WYVO_INPUT_SETTINGS_H_

#include <span>

#include "input/line_reader.h"
#include "tag/tag_fields.h"

namespace wyvo {

// The settings line that a file lacks, in the order of the file: the two
// free ones first, which only have to be there.
enum class MissingLine { None, Free, Artist, Album, Year, Comment };

// Reads the six settings lines from `settings` into `fields`, which must be
// in their initial state. Returns the first line that is missing, or None;
// no further line is read after a missing one.
[[nodiscard]] MissingLine read_settings(TextInput& settings,
                                        std::span<char, LINE_CAPACITY> line,
                                        TagFields& fields);

}  // namespace wyvo

#endif  // WYVO_INPUT_SETTINGS_H_
