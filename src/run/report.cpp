#include "run/report.h"

#include <array>
#include <cstddef>

namespace wyvo {
namespace {

constexpr unsigned char DELETE = 0x7F;
constexpr unsigned char C1_LEAD = 0xC2;  // UTF-8 of U+0080 to U+00BF
constexpr unsigned char C1_LAST = 0x9F;

// Collects one report line, so that it reaches the stream in one write.
class LineBuilder {
 public:
  explicit LineBuilder(std::FILE* out) : out_(out) {}

  void put(char byte) {
    if (used_ == bytes_.size()) flush();
    bytes_[used_++] = byte;
  }
  void put(std::string_view text) {
    for (const char byte : text) put(byte);
  }
  void flush() {
    std::fwrite(bytes_.data(), 1, used_, out_);
    used_ = 0;
  }

 private:
  std::FILE* out_;
  // Longer than any line of the report: a line of the inputs is 254 bytes.
  std::array<char, 512> bytes_{};
  std::size_t used_ = 0;
};

bool is_control(unsigned char byte) { return byte < 0x20 || byte == DELETE; }

void put_for_terminal(LineBuilder& line, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == C1_LEAD && i + 1 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) <= C1_LAST &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      line.put('?');
      ++i;
    } else {
      line.put(is_control(byte) ? '?' : text[i]);
    }
  }
}

}  // namespace

void Report::print(std::initializer_list<Piece> pieces) const {
  LineBuilder line(out_);
  for (const Piece& piece : pieces) {
    if (terminal_ && piece.from_inputs) {
      put_for_terminal(line, piece.text);
    } else {
      line.put(piece.text);
    }
  }
  line.flush();
  // On a terminal every line shows at once, on every platform.
  if (terminal_) std::fflush(out_);
}

}  // namespace wyvo
