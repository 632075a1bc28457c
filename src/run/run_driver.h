#ifndef WYVO_RUN_RUN_DRIVER_H_
#define WYVO_RUN_RUN_DRIVER_H_

#include <cstdint>

#include "input/line_reader.h"
#include "input/settings.h"
#include "report/report.h"

namespace wyvo {

// Walks the description list to its end, or to a read error, printing and
// tagging every entry. Returns the number of MP3 names met.
std::uint32_t tag_listed_files(TextInput& list, LineBuffer& line,
                               TagFields& fields, const Report& report);

// What the command line asks for: the job, the usage text, the version, or
// nothing at all when it names an option the tool does not have. Only the
// first argument counts: one of the help words (--help, -h, -?, /?; on
// Windows also /h, /help and -help, in any case), a version word
// (--version; on Windows also /version and -version), or else an option if
// it begins with '-' (on Windows also '/'), but for "--", which ends the
// options. Any other argument is ignored.
enum class Request { Run, Usage, Version, UnknownOption };
[[nodiscard]] Request request_of(int argc, const char* const* argv);

// Runs the tool once in the current directory, the console already set up:
// reads the settings, tags every MP3 file of the description list and prints
// the report to `report`. Returns the exit status of a normal run; a fatal
// end leaves through fatal_exit().
int run_wyvo(const Report& report);

}  // namespace wyvo

#endif  // WYVO_RUN_RUN_DRIVER_H_
