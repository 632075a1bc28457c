#ifndef WYVO_RUN_FATAL_EXIT_H_
#define WYVO_RUN_FATAL_EXIT_H_

#include <initializer_list>

#include "input/line_reader.h"

namespace wyvo {

// Ends the run with exit status 1: closes `open_files`, the input files the
// run still holds (never the standard streams), and writes out pending
// standard output.
[[noreturn]] void fatal_exit(std::initializer_list<TextInput*> open_files);

}  // namespace wyvo

#endif  // WYVO_RUN_FATAL_EXIT_H_
