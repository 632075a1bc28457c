// MemoryStream over open_memstream.
#include <cstdlib>

#include "support/memory_stream.h"

namespace wyvo::testing {

MemoryStream::MemoryStream() : stream_(open_memstream(&bytes_, &size_)) {}

MemoryStream::~MemoryStream() {
  if (stream_ != nullptr) std::fclose(stream_);
  std::free(bytes_);
}

// open_memstream brings the size up to date at each flush of the stream.
std::size_t MemoryStream::written() const { return size_; }

std::string MemoryStream::text() {
  std::fflush(stream_);
  return {bytes_, size_};
}

}  // namespace wyvo::testing
