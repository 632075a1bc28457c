// A stream that collects what is printed to it, for printing functions.
#ifndef WYVO_TESTS_SUPPORT_MEMORY_STREAM_H_
#define WYVO_TESTS_SUPPORT_MEMORY_STREAM_H_

#include <cstdio>
#include <string>

namespace wyvo::testing {

class MemoryStream {
 public:
  MemoryStream();
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream();

  [[nodiscard]] std::FILE* get() const { return stream_; }

  // Everything printed so far.
  [[nodiscard]] std::string text();
  // How many bytes have left the stream's buffer, without flushing it.
  [[nodiscard]] std::size_t written() const;

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_ = nullptr;
};

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_MEMORY_STREAM_H_
