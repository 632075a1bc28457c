// The reader's test stream on Windows, which has no fopencookie: the bytes
// in a temporary file, read back from its start. A stream that fails part
// way cannot be made here, so failing_input() is POSIX only.
#include <cstdio>

#include "support/streams.h"
#include "support/temporary_file.h"

namespace wyvo::testing {

TextInput input_from(const std::string& bytes) {
  std::FILE* file = temporary_file();
  if (file != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
  }
  return TextInput(FilePtr(file));
}

}  // namespace wyvo::testing
