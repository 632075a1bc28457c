#ifndef WYVO_RUN_RUN_DRIVER_H_
#define WYVO_RUN_RUN_DRIVER_H_

#include <cstdint>
#include <string_view>

#include "input/line_reader.h"
#include "input/settings.h"
#include "platform/platform.h"
#include "report/report.h"

namespace wyvo {

// Walks the description list to its end, or to a read error, printing and
// tagging every entry. Returns the number of MP3 names met.
std::uint32_t tag_listed_files(TextInput& list, LineBuffer& line,
                               TagFields& fields, const Report& report);

// What the command line asks for: the job, the usage text, the version, or
// nothing at all when it names an option the tool does not have. Only the
// first argument can be an option: one of the help words (--help, -h, -?,
// /?; on Windows also /h, /help and -help, in any case), a version word
// (--version; on Windows also /version and -version), or else an option if
// it begins with '-' (on Windows also '/'), but for "--", which ends the
// options. Every other argument names a folder, and so does the first when
// it is no option: `first_folder` says which argument is the first folder.
enum class Request { Run, Usage, Version, UnknownOption };
struct CommandLine {
  Request request;
  int first_folder;
};
// `count` arguments after the program's name, `first` the first of them;
// `windows_switches` where the system's programs take switches the Windows
// way (platform::takes_windows_switches()).
[[nodiscard]] CommandLine read_command_line(int count, std::string_view first,
                                            bool windows_switches);

// Runs the tool once in the current directory, the console already set up:
// prints the banner, reads the settings, tags every MP3 file of the
// description list and prints the report to `report`, an input error to
// `errors`. Returns the exit status: 0, or 1 after an input error.
int run_wyvo(const Report& report, const Report& errors);

// The folders named on the command line: arguments `first` to `count` - 1
// of `argv` (platform::argument_at).
struct FolderNames {
  const char* const* argv;
  int first;
  int count;
};

// The banner once, then for each folder, in the order given, what a run
// there prints after the banner, under a line that names it; parts apart by
// an empty line. Each name is taken from the folder the run started in; one
// that cannot be entered is reported on `errors` and the next is done.
// Returns 1 when any folder could not be entered or ended in an input
// error, else 0.
int run_folders(const Report& report, const Report& errors,
                const FolderNames& folders);

}  // namespace wyvo

#endif  // WYVO_RUN_RUN_DRIVER_H_
