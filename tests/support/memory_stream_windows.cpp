// MemoryStream on Windows, which has no open_memstream: a temporary file,
// read back whole.
#include <io.h>

#include "support/memory_stream.h"
#include "support/temporary_file.h"

namespace wyvo::testing {

MemoryStream::MemoryStream() : stream_(temporary_file()) {}

MemoryStream::~MemoryStream() {
  if (stream_ != nullptr) std::fclose(stream_);
}

std::size_t MemoryStream::written() const {
  // Asks the system for the file's length, so bytes still in the C runtime's buffer do not count;
  // a failure gives 0.
  const long long length = ::_filelengthi64(::_fileno(stream_));
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

std::string MemoryStream::text() {
  std::fflush(stream_);
  const long end = std::ftell(stream_);
  std::string bytes(static_cast<std::size_t>(end < 0 ? 0 : end), '\0');
  std::rewind(stream_);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream_));
  // Back to the end: C wants a seek between reading and writing, and the next print must follow
  // the old text.
  std::fseek(stream_, 0, SEEK_END);
  return bytes;
}

}  // namespace wyvo::testing
