#ifndef WYVO_RUN_FATAL_EXIT_H_
#define WYVO_RUN_FATAL_EXIT_H_

#include <initializer_list>

#include "input/line_reader.h"

namespace wyvo {

// Ends a folder's part after an input error, whose message is out: closes
// `open_files`, the input files the part still holds (never the standard
// streams), and writes out pending standard output. Returns false, the
// part's outcome; the process goes on with the next folder, or exits with
// status 1.
[[nodiscard]] bool fatal_end(std::initializer_list<TextInput*> open_files);

}  // namespace wyvo

#endif  // WYVO_RUN_FATAL_EXIT_H_
