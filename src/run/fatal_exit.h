#ifndef WYVO_RUN_FATAL_EXIT_H_
#define WYVO_RUN_FATAL_EXIT_H_

namespace wyvo {

// Ends the run with exit status 1: pending standard output is written and
// every file the run still holds open is closed.
[[noreturn]] void fatal_exit();

}  // namespace wyvo

#endif  // WYVO_RUN_FATAL_EXIT_H_
