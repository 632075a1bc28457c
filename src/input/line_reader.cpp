#include "input/line_reader.h"

#include <cstring>

namespace wyvo {
namespace {

constexpr int CARRIAGE_RETURN = 0x0D;
constexpr int END_OF_TEXT = 0x1A;  // Ctrl-Z, the old end-of-file mark

}  // namespace

bool read_line(TextInput& input, std::span<char, LINE_CAPACITY> line) {
  if (input.state_ != TextInput::State::Reading) return false;

  std::size_t stored = 0;
  while (stored < LINE_CAPACITY - 1) {
    const int byte = getc_unlocked(input.file_.get());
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
