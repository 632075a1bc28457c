// A temporary file for the Windows stand-ins of the test streams: unique, in
// the system's temporary folder, removed when it is closed. (The C runtime's
// tmpfile() makes its files in the root of the current drive under names
// that test programs running side by side can both pick.)
#ifndef WYVO_TESTS_SUPPORT_TEMPORARY_FILE_H_
#define WYVO_TESTS_SUPPORT_TEMPORARY_FILE_H_

#include <cstdio>

namespace wyvo::testing {

// Open for reading and writing as raw bytes; nullptr when none can be made.
std::FILE* temporary_file();

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_TEMPORARY_FILE_H_
