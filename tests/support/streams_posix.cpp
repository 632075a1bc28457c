/*
 * Serves a string as a stdio stream through fopencookie: make_input() puts a Source on the heap,
 * read_source() hands out its bytes piece by piece, and close_source() frees it when the stream is
 * closed. A flag in the Source decides whether running out of bytes reads as end of file or as an
 * error.
 */
#include <cerrno>
#include <cstring>

#include "support/streams.h"

namespace wyvo::testing {
namespace {

struct Source {
  std::string bytes;
  std::size_t position = 0;
  bool fail_at_end = false;
};

ssize_t read_source(void* cookie, char* buffer, std::size_t size) {
  auto* source = static_cast<Source*>(cookie);
  const std::size_t left = source->bytes.size() - source->position;
  if (left == 0) {
    if (!source->fail_at_end) return 0;
    errno = EIO;
    return -1;
  }
  // With 10 bytes left and room for 4096, n is 10.
  const std::size_t n = std::min(left, size);
  std::memcpy(buffer, source->bytes.data() + source->position, n);
  source->position += n;
  return static_cast<ssize_t>(n);
}

int close_source(void* cookie) {
  delete static_cast<Source*>(cookie);
  return 0;
}

TextInput make_input(const std::string& bytes, bool fail_at_end) {
  auto* source = new Source{bytes, 0, fail_at_end};
  const cookie_io_functions_t functions{read_source, nullptr, nullptr,
                                        close_source};
  return TextInput(FilePtr(fopencookie(source, "r", functions)));
}

}  // namespace

TextInput input_from(const std::string& bytes) {
  return make_input(bytes, false);
}

TextInput failing_input(const std::string& bytes) {
  return make_input(bytes, true);
}

}  // namespace wyvo::testing
