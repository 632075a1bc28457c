// The settings file: six lines that give the artist, album, year and comment
// shared by every tag of a run.
#ifndef WYVO_INPUT_SETTINGS_H_
#define WYVO_INPUT_SETTINGS_H_

#include <span>

#include "input/line_reader.h"
#include "report/report.h"
#include "tag/tag_fields.h"

namespace wyvo {

// Reads the six settings lines from `settings` into `fields`, which must be
// in their initial state. Returns false after printing the message for the
// first missing line to `report`; no further line is read then.
[[nodiscard]] bool read_settings(TextInput& settings,
                                 std::span<char, LINE_CAPACITY> line,
                                 TagFields& fields, const Report& report);

// Prints the artist, album, year and comment as the report's opening lines,
// their text written as `coding` says, or in UTF-8 where a value is UTF-8
// beyond doubt.
void print_settings_summary(
    const TagFields& fields, const Report& report,
    platform::NameCoding coding = platform::NameCoding::Bytes);

}  // namespace wyvo

#endif  // WYVO_INPUT_SETTINGS_H_
