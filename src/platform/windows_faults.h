// Faults that a test build of the Windows program makes on purpose, each for
// one named file, where a local disk cannot make them (Windows has no
// LD_PRELOAD). The shipped program links windows_no_faults.cpp, which makes
// none; the tests' wyvo_faults.exe links its own (tests/support).
#ifndef WYVO_PLATFORM_WINDOWS_FAULTS_H_
#define WYVO_PLATFORM_WINDOWS_FAULTS_H_

#include <cstddef>

namespace wyvo::platform::faults {

// How many of the `size` bytes of a write to the open file `file` (a
// HANDLE) reach it before the write fails; `size` when it does not fail.
[[nodiscard]] std::size_t bytes_before_write_fails(void* file,
                                                   std::size_t size);

// Whether the close of `file` fails; the file is closed all the same.
[[nodiscard]] bool close_fails(void* file);

// What another program does once a file is closed.
void after_close();

}  // namespace wyvo::platform::faults

#endif  // WYVO_PLATFORM_WINDOWS_FAULTS_H_
