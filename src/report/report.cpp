#include "report/report.h"

#include <array>
#include <cstddef>
#include <tuple>

namespace wyvo {
namespace {

constexpr unsigned char DELETE = 0x7F;
constexpr unsigned char C1_FIRST = 0x80;
constexpr unsigned char C1_LAST = 0x9F;
constexpr unsigned char C1_LEAD = 0xC2;  // UTF-8 of U+0080 to U+00BF
// Longer than any line of the report: a line of the inputs is 254 bytes.
constexpr std::size_t LINE_SIZE = 512;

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
  std::array<char, LINE_SIZE> bytes_{};
  std::size_t used_ = 0;
};

bool is_control(unsigned code) {
  return code < 0x20 || code == DELETE || (code >= C1_FIRST && code <= C1_LAST);
}

// For an 8-bit terminal, which takes every byte 0x80 to 0x9F for a C1
// control, whatever surrounds it.
void put_for_8bit_terminal(LineBuilder& line, std::string_view text) {
  for (const char byte : text) {
    line.put(is_control(static_cast<unsigned char>(byte)) ? '?' : byte);
  }
}

void put_for_terminal(LineBuilder& line, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned byte = byte_at(text, i);
    const std::size_t sequence =
        byte < 0x80 ? 1 : utf8_sequence_length(from(text, i));
    if (sequence == 0) {  // a byte of an 8-bit coding
      line.put(is_control(byte) ? '?' : text[i]);
      ++i;
    } else if (is_control(byte) ||
               (byte == C1_LEAD && byte_at(text, i + 1) <= C1_LAST)) {
      line.put('?');
      i += sequence;
    } else {
      line.put(before(from(text, i), sequence));
      i += sequence;
    }
  }
}

}  // namespace

void Report::print(std::initializer_list<Piece> pieces) const {
  if (characters_) {
    print_characters(pieces);
    return;
  }
  LineBuilder line(out_);
  for (const Piece& piece : pieces) {
    if (terminal_ && piece.from_inputs && !utf8_) {
      put_for_8bit_terminal(line, piece.text);
    } else if (terminal_ && piece.from_inputs) {
      put_for_terminal(line, piece.text);
    } else {
      line.put(piece.text);
    }
  }
  line.flush();
  // On a terminal every line shows at once.
  if (terminal_) std::fflush(out_);
}

void Report::print_characters(std::initializer_list<Piece> pieces) const {
  std::array<char16_t, LINE_SIZE> line{};
  std::size_t used = 0;
  // Nothing is to be done about a console that fails: the run goes on.
  const auto flush = [&] {
    if (used != 0) std::ignore = console_({line.data(), used});
    used = 0;
  };
  std::fflush(out_);  // whatever went out as bytes comes first
  for (const Piece& piece : pieces) {
    // A piece is at most a line of the inputs, which fits the buffer whole
    // (a byte gives at most one UTF-16 unit); a longer one would be cut.
    const std::string_view text = before(piece.text, line.size());
    if (used + text.size() > line.size()) flush();
    const std::size_t units = platform::to_utf16(
        text, piece.coding, std::span<char16_t>(line).subspan(used));
    if (piece.from_inputs) {
      for (std::size_t i = used; i < used + units; ++i) {
        if (is_control(line[i])) line[i] = u'?';
      }
    }
    used += units;
  }
  flush();
}

}  // namespace wyvo
