// Streams for reader tests: one over a string, and one that fails part way.
#ifndef WYVO_TESTS_SUPPORT_STREAMS_H_
#define WYVO_TESTS_SUPPORT_STREAMS_H_

#include <cstdio>
#include <string>

#include "input/line_reader.h"

namespace wyvo::testing {

// A text input that delivers `bytes` and then ends.
TextInput input_from(const std::string& bytes);

// A text input that delivers `bytes`, then fails with EIO on the next read.
// POSIX only.
TextInput failing_input(const std::string& bytes);

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_STREAMS_H_
