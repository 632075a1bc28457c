// Reads the tool's two text input files one line at a time, with the same
// byte filter on every platform: CR is dropped, 0x1A ends the input, and
// every other byte is kept as it is.
#ifndef WYVO_INPUT_LINE_READER_H_
#define WYVO_INPUT_LINE_READER_H_

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace wyvo {

// A line is at most 254 bytes followed by a NUL.
inline constexpr std::size_t LINE_CAPACITY = 255;

using LineBuffer = std::array<char, LINE_CAPACITY>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A file read front to back as text. A UTF-8 byte order mark as its first
// three bytes is not read. Once the input has ended (end of file, 0x1A) or
// failed (a read error), it stays so.
class TextInput {
 public:
  TextInput() = default;  // no file: reads nothing
  explicit TextInput(FilePtr file) : file_(std::move(file)) {}

  // True once the first read has found a UTF-8 byte order mark.
  [[nodiscard]] bool began_with_mark() const { return began_with_mark_; }
  // True when the file begins with a UTF-16 byte order mark (FF FE or
  // FE FF): text this reader cannot take. Reads the first bytes ahead.
  [[nodiscard]] bool holds_utf16() {
    if (!started_) start();
    return began_with_utf16_mark_;
  }
  void close() { file_.reset(); }

 private:
  enum class State { Reading, Ended, Failed };

  friend bool read_line(TextInput& input, std::span<char, LINE_CAPACITY> line);

  // Reads the first three bytes ahead, and drops them when they are the
  // UTF-8 mark.
  void start();
  // The next byte of the file, or EOF. The reader takes the bytes from a
  // block of its own, filled by one fread, rather than a call per byte.
  int stored_byte() {
    return taken_ < buffered_ ? buffer_[taken_++] : refill();
  }
  int refill();
  // The next byte as stored, the mark's look-ahead first, or EOF.
  // cppcheck-suppress unusedPrivateFunction
  int next_byte() {
    if (ahead_next_ < ahead_count_) return ahead_[ahead_next_++];
    return stored_byte();
  }

  FilePtr file_;
  State state_ = State::Reading;
  bool started_ = false;
  bool began_with_mark_ = false;
  bool began_with_utf16_mark_ = false;
  // Bytes read ahead while looking for a mark, still to be delivered.
  std::array<int, 3> ahead_{};
  std::size_t ahead_count_ = 0;
  std::size_t ahead_next_ = 0;
  std::array<unsigned char, 4096> buffer_{};
  std::size_t buffered_ = 0;
  std::size_t taken_ = 0;
};

// Reads the next line into `line`: its bytes (a LF, when it has one, is the
// last of them) and a NUL. Returns false, leaving `line` unchanged, at the end
// of the input, and false for the read that meets a read error and for every
// read after it.
[[nodiscard]] bool read_line(TextInput& input,
                             std::span<char, LINE_CAPACITY> line);

// The content of the line in `line`: its bytes before the first LF or NUL.
// The view lives in `line` and is overwritten by the next read_line.
[[nodiscard]] std::string_view line_content(
    std::span<const char, LINE_CAPACITY> line);

}  // namespace wyvo

#endif  // WYVO_INPUT_LINE_READER_H_
