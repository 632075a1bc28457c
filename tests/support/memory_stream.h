// A stream that collects what is printed to it, for printing functions.
#ifndef WYVO_TESTS_SUPPORT_MEMORY_STREAM_H_
#define WYVO_TESTS_SUPPORT_MEMORY_STREAM_H_

#include <cstdio>
#include <cstdlib>
#include <string>

namespace wyvo::testing {

class MemoryStream {
 public:
  MemoryStream() : stream_(open_memstream(&bytes_, &size_)) {}
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(bytes_);
  }

  [[nodiscard]] std::FILE* get() const { return stream_; }

  // Everything printed so far.
  [[nodiscard]] std::string text() {
    std::fflush(stream_);
    return {bytes_, size_};
  }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_MEMORY_STREAM_H_
