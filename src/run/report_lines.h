// Every line the run writes, in the one place that writes it: the banner,
// the usage and version, the open failures and the unknown option (on
// standard error), the settings' errors and echo, each listed name with the
// reason it was skipped, and the total. The layers below give outcomes and
// print nothing; report/ turns each line into one write.
#ifndef WYVO_RUN_REPORT_LINES_H_
#define WYVO_RUN_REPORT_LINES_H_

#include <cstdint>
#include <string_view>

#include "input/line_reader.h"
#include "input/settings.h"
#include "platform/platform.h"
#include "report/report.h"
#include "tag/mp3_file.h"
#include "tag/tag_fields.h"

namespace wyvo {

inline constexpr const char* BANNER_TEXT = "WYVO v0.02.";
// What a console window of the tool's own shows before it waits for Enter.
inline constexpr const char* CLOSING_PROMPT =
    "Press Enter to close this window.";

// The tool's two inputs, whose names are spelled here alone.
enum class Input { Settings, List };
[[nodiscard]] const char* input_name(Input input);

// The banner line and an empty line.
void print_banner(const Report& report);
// The usage text; the banner line alone, for the version.
void print_usage(const Report& report);
void print_version(const Report& report);

// On `errors` (standard error), as one write, after pending standard
// output, so that a log of both streams holds the lines in the order of the
// run: "Error open NAME: REASON" for an input that cannot be opened (the
// system's text for `error`) or holds text the tool cannot read; the line
// that names the input saved with ".txt" after its name (`found`, as the
// folder holds it); "Error open FOLDER: REASON" for a named folder that
// cannot be entered; the line that names an option the tool does not have.
void report_open_failure(const Report& errors, Input input,
                         platform::OpenError error);
void report_unreadable_input(const Report& errors, Input input,
                             TextInput::Unreadable unreadable);
void report_saved_as_txt(const Report& errors, std::string_view found,
                         Input input);
void report_folder_failure(const Report& errors,
                           const platform::Argument& folder,
                           platform::OpenError error);
void report_unknown_option(const Report& errors,
                           const platform::Argument& option);

// "Folder NAME", the argument as given, before a named folder's part; the
// empty line between two parts.
void print_folder_line(const Report& report, const platform::Argument& folder);
void print_part_break(const Report& report);

// The line for the settings line that the file lacks (not None).
void print_settings_error(const Report& report, MissingLine missing);
// The artist, album, year and comment, their text written as `coding`
// says, or in UTF-8 where a value is UTF-8 beyond doubt.
void print_settings_echo(const Report& report, const TagFields& fields,
                         platform::NameCoding coding);

// Why a listed file was skipped: an update's outcome, or a name too long to
// be a file's.
enum class SkipReason { NotMp3, NotFound, WriteError, NameTooLong };

// A listed name on a line of its own, shown as `shown_as` says.
void print_name_line(const Report& report, std::string_view name,
                     platform::NameCoding shown_as);
// "Skip file NAME (REASON)" for every outcome but Tagged.
void print_skip_line(const Report& report, std::string_view name,
                     UpdateOutcome outcome, platform::NameCoding shown_as);
void print_skip_line(const Report& report, std::string_view name,
                     SkipReason reason, platform::NameCoding shown_as);

// An empty line, then the count of MP3 names met and the end line.
void print_total(const Report& report, std::uint32_t file_count);

}  // namespace wyvo

#endif  // WYVO_RUN_REPORT_LINES_H_
