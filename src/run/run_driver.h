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

// Runs the tool once in the current directory, the console already set up:
// reads the settings, tags every MP3 file of the description list and prints
// the report to `report`. Returns the exit status of a normal run; a fatal
// end leaves through fatal_exit().
int run_wyvo(const Report& report);

}  // namespace wyvo

#endif  // WYVO_RUN_RUN_DRIVER_H_
