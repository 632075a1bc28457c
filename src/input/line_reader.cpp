#include "input/line_reader.h"

#include <cstring>

namespace wyvo {
namespace {

constexpr int CARRIAGE_RETURN = 0x0D;
constexpr int END_OF_TEXT = 0x1A;  // Ctrl-Z, the old end-of-file mark
// UTF-8's byte order mark, which some editors and file managers write first.
constexpr std::array<int, 3> BYTE_ORDER_MARK{0xEF, 0xBB, 0xBF};

}  // namespace

void TextInput::start() {
  started_ = true;
  for (int& byte : ahead_) {
    byte = stored_byte();
    ++ahead_count_;
    if (byte == EOF) break;
  }
  if (ahead_count_ == ahead_.size() && ahead_ == BYTE_ORDER_MARK) {
    ahead_count_ = 0;
    began_with_mark_ = true;
  }
  began_with_utf16_mark_ =
      ahead_count_ >= 2 && ((ahead_[0] == 0xFF && ahead_[1] == 0xFE) ||
                            (ahead_[0] == 0xFE && ahead_[1] == 0xFF));
}

int TextInput::refill() {
  buffered_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
  taken_ = 0;
  if (buffered_ == 0) return EOF;
  return buffer_[taken_++];
}

bool read_line(TextInput& input, std::span<char, LINE_CAPACITY> line) {
  if (input.state_ != TextInput::State::Reading) return false;
  if (!input.started_) input.start();

  std::size_t stored = 0;
  while (stored < LINE_CAPACITY - 1) {
    const int byte = input.next_byte();
    if (byte == EOF) {
      input.state_ = std::ferror(input.file_.get()) != 0
                         ? TextInput::State::Failed
                         : TextInput::State::Ended;
      break;
    }
    if (byte == CARRIAGE_RETURN) continue;
    if (byte == END_OF_TEXT) {
      input.state_ = TextInput::State::Ended;
      break;
    }
    line[stored++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }

  // A read error loses the line it interrupted.
  if (input.state_ == TextInput::State::Failed || stored == 0) return false;
  line[stored] = '\0';
  return true;
}

std::string_view line_content(std::span<const char, LINE_CAPACITY> line) {
  // Every stored line is NUL-terminated, so strcspn stops at the first LF or
  // NUL, whichever comes first.
  return {line.data(), std::strcspn(line.data(), "\n")};
}

}  // namespace wyvo
