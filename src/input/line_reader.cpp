/*
 * Cuts a file into NUL-terminated pieces of lines, settling its coding on first use and turning
 * UTF-16 into UTF-8 on the way. fill() brings bytes into buffer_, next_text_block() points text_
 * at them, at the look-ahead or at converted_, and read_line() copies them through the byte
 * filter. find_data_mark() may run ahead on the same window; bytes it passes without finding a
 * mark go to held_, which read_line() empties before it takes from the window again. An end met
 * while looking ahead waits in after_held_, so the held bytes are still delivered before state_
 * changes.
 */
#include "input/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <utility>

namespace wyvo {
namespace {

constexpr int CARRIAGE_RETURN = 0x0D;
constexpr int END_OF_TEXT = 0x1A;  // Ctrl-Z, the old end-of-file mark
// UTF-8's byte order mark, which some editors and file managers write first.
constexpr std::array<int, 3> BYTE_ORDER_MARK{0xEF, 0xBB, 0xBF};
// What next_unit() gives besides a code unit.
constexpr int NO_UNIT = -1;
// Outside 0 to 0xFFFF, as NO_UNIT is, so no pair of bytes can be mistaken for it.
constexpr int ODD_BYTE = 0x10000;  // a last byte without its pair
constexpr char32_t REPLACEMENT = 0xFFFD;
// Where another program's data begins in a description.
constexpr int OTHER_PROGRAMS_DATA = 0x04;

bool is_high_surrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// `code_point` in UTF-8 into `bytes`; returns how many.
std::size_t encode_utf8(char32_t code_point,
                        std::array<unsigned char, 4>& bytes) {
  if (code_point < 0x80) {
    bytes[0] = static_cast<unsigned char>(code_point);
    return 1;
  }
  // U+00E9, for example: 0xE9 >> 6 is 3, giving C3, and the low six bits, 0x29, give A9.
  if (code_point < 0x800) {
    bytes[0] = static_cast<unsigned char>(0xC0 | (code_point >> 6));
    bytes[1] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  // A lone surrogate would be encoded here too; convert_block() puts U+FFFD (EF BF BD) in its
  // place beforehand.
  if (code_point < 0x10000) {
    bytes[0] = static_cast<unsigned char>(0xE0 | (code_point >> 12));
    bytes[1] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<unsigned char>(0xF0 | (code_point >> 18));
  bytes[1] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
  bytes[2] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
  bytes[3] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
  return 4;
}

}  // namespace

void TextInput::start() {
  started_ = true;
  // An EOF is stored and counted as well, so whoever takes from ahead_ has to check for it. Being
  // negative, it matches no byte of a mark.
  for (int& byte : ahead_) {
    byte = stored_byte();
    ++ahead_count_;
    if (byte == EOF) break;
  }
  const auto begins = [&](std::initializer_list<int> mark) {
    return ahead_count_ >= mark.size() &&
           std::equal(mark.begin(), mark.end(), ahead_.begin());
  };
  // FF FE 00 00 also begins with the UTF-16 mark FF FE, so the four-byte marks have to be tested
  // first. Where no mark is dropped, ahead_next_ stays 0 and the bytes read ahead are delivered as
  // text.
  if (begins({BYTE_ORDER_MARK[0], BYTE_ORDER_MARK[1], BYTE_ORDER_MARK[2]})) {
    ahead_next_ = BYTE_ORDER_MARK.size();
    began_with_mark_ = true;
  } else if (begins({0xFF, 0xFE, 0x00, 0x00}) ||
             begins({0x00, 0x00, 0xFE, 0xFF})) {
    unreadable_ = Unreadable::Utf32;
  } else if (is_wide_without_mark()) {
    unreadable_ = Unreadable::WideWithoutMark;
  } else if (begins({0xFF, 0xFE}) || begins({0xFE, 0xFF})) {
    coding_ =
        ahead_[0] == 0xFF ? Coding::Utf16LittleEndian : Coding::Utf16BigEndian;
    ahead_next_ = 2;
    began_with_mark_ = true;
  }
}

bool TextInput::is_wide_without_mark() const {
  if (ahead_count_ < ahead_.size() || ahead_[3] == EOF) return false;
  // Each of the four bytes zero (0) or not (1), the first byte highest.
  const unsigned shape = std::accumulate(
      ahead_.begin(), ahead_.end(), 0U, [](unsigned bits, int byte) {
        return (bits << 1U) | (byte != 0 ? 1U : 0U);
      });
  // The bytes 41 00 42 00 ("AB" in little-endian UTF-16) give 1010.
  constexpr unsigned UTF16_LE = 0b1010;
  constexpr unsigned UTF16_BE = 0b0101;
  constexpr unsigned UTF32_LE = 0b1000;
  constexpr unsigned UTF32_BE = 0b0001;
  return shape == UTF16_LE || shape == UTF16_BE || shape == UTF32_LE ||
         shape == UTF32_BE;
}

int TextInput::next_unit() {
  if (held_unit_ != NO_UNIT) return std::exchange(held_unit_, NO_UNIT);
  // The two bytes may lie in different blocks: raw_byte() refills buffer_ between them when the
  // first was the block's last.
  const int first = raw_byte();
  if (first == EOF) return NO_UNIT;
  const int second = raw_byte();
  if (second == EOF) return ODD_BYTE;
  return coding_ == Coding::Utf16LittleEndian ? first | (second << 8)
                                              : (first << 8) | second;
}

void TextInput::convert_block() {
  converted_size_ = 0;
  // A unit held over from the last block counts as input, even when the file has no more bytes.
  if (!raw_bytes_wait() && held_unit_ == NO_UNIT && !fill()) return;
  // Room for one more character, whatever it is.
  constexpr std::size_t LARGEST = 4;
  const bool little_endian = coding_ == Coding::Utf16LittleEndian;
  while (converted_size_ + LARGEST <= converted_.size() &&
         (raw_bytes_wait() || held_unit_ != NO_UNIT)) {
    // The shortcut reads buffer_ directly, so a held unit and the look-ahead, which come earlier
    // in the text, must be used up first.
    if (held_unit_ == NO_UNIT && ahead_next_ >= ahead_count_) {
      // Most units of most lists are ASCII, both bytes in the block.
      const std::size_t low = little_endian ? 0 : 1;
      while (taken_ + 1 < buffered_ && converted_size_ < converted_.size() &&
             buffer_[taken_ + 1 - low] == 0 && buffer_[taken_ + low] < 0x80) {
        converted_[converted_size_++] = buffer_[taken_ + low];
        taken_ += 2;
      }
      // The shortcut may have filled converted_ to its last byte, so the room is checked again
      // before a character of up to four.
      if (converted_size_ + LARGEST > converted_.size()) break;
      // Ends the loop with what is converted so far; going on to next_unit() would read another
      // block first.
      if (!raw_bytes_wait()) continue;
    }
    const int unit = next_unit();
    if (unit == NO_UNIT) break;
    char32_t code_point = REPLACEMENT;
    if (is_high_surrogate(unit)) {
      const int low = next_unit();
      if (is_low_surrogate(low)) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code_point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                     (static_cast<char32_t>(low) - 0xDC00);
      } else {
        // When the input ended instead, this is NO_UNIT and nothing is held; an ODD_BYTE is held
        // and yields a second U+FFFD.
        held_unit_ = low;  // converted on its own next
      }
    } else if (unit != ODD_BYTE && !is_low_surrogate(unit)) {
      code_point = static_cast<char32_t>(unit);
    }
    std::array<unsigned char, 4> bytes{};
    const std::size_t size = encode_utf8(code_point, bytes);
    std::copy_n(bytes.begin(), size, converted_.begin() + converted_size_);
    converted_size_ += size;
  }
}

bool TextInput::next_text_block() {
  text_at_ = 0;
  text_size_ = 0;
  if (coding_ != Coding::Bytes) {
    convert_block();
    text_ = converted_.data();
    text_size_ = converted_size_;
    return text_size_ != 0;
  }
  // The bytes read ahead for a mark come first, then the rest of the block
  // they came from, then the next blocks.
  if (ahead_next_ < ahead_count_) {
    while (ahead_next_ < ahead_count_ && ahead_[ahead_next_] != EOF) {
      ahead_bytes_[text_size_++] =
          static_cast<unsigned char>(ahead_[ahead_next_++]);
    }
    ahead_next_ = ahead_count_;
    if (text_size_ != 0) {
      text_ = ahead_bytes_.data();
      return true;
    }
  }
  if (taken_ == buffered_ && !fill()) return false;
  text_ = buffer_.data() + taken_;
  text_size_ = buffered_ - taken_;
  // The whole block counts as taken once it is handed out, though text_ still points into buffer_:
  // fill() must not run until text_at_ has reached text_size_.
  taken_ = buffered_;
  return true;
}

bool TextInput::fill() {
  taken_ = 0;
  buffered_ = 0;
  // A failure is kept, so that text delivered before it is followed by Failed and not by another
  // read.
  if (!file_.is_open() || read_failed_) return false;
  const std::int64_t got = platform::read_next(file_.get(), buffer_);
  if (got < 0) read_failed_ = true;
  if (got > 0) buffered_ = static_cast<std::size_t>(got);
  return buffered_ != 0;
}

int TextInput::refill() { return fill() ? buffer_[taken_++] : EOF; }

int TextInput::next_line_byte() {
  for (;;) {
    if (text_at_ == text_size_ && !next_text_block()) {
      after_held_ = read_failed_ ? State::Failed : State::Ended;
      return EOF;
    }
    const int byte = text_[text_at_++];
    if (byte == CARRIAGE_RETURN) continue;
    if (byte == END_OF_TEXT) {
      after_held_ = State::Ended;
      return EOF;
    }
    return byte;
  }
}

void TextInput::skip_to_line_end(DataMark& mark) {
  for (int byte = next_line_byte(); byte != EOF && byte != '\n';
       byte = next_line_byte()) {
    if (mark.after_size < mark.after.size()) {
      mark.after[mark.after_size++] = static_cast<char>(byte);
    }
  }
}

TextInput::DataMark TextInput::find_data_mark(std::size_t piece_size,
                                              bool mark_in_piece) {
  DataMark mark;
  // While bytes from an earlier look are still waiting, looking again would overwrite them in
  // held_.
  if (!line_goes_on_ || held_next_ < held_count_) return mark;
  held_count_ = 0;
  held_next_ = 0;
  if (mark_in_piece) {
    mark.found = true;
    skip_to_line_end(mark);
  } else {
    // After a piece of 254 bytes, 65282 more may be looked at, which held_ has room for.
    const std::size_t room =
        LOOK_AHEAD_LIMIT - std::min(piece_size, LOOK_AHEAD_LIMIT);
    while (held_count_ < room) {
      const int byte = next_line_byte();
      if (byte == EOF) break;
      if (byte == OTHER_PROGRAMS_DATA) {
        mark.found = true;
        skip_to_line_end(mark);
        break;
      }
      held_[held_count_++] = static_cast<unsigned char>(byte);
      if (byte == '\n') break;
    }
  }
  if (mark.found) held_count_ = 0;
  // The input ended while it was looked along: so it ends for the reader,
  // once the bytes held are read again.
  if (held_count_ == 0 && after_held_ != State::Reading) state_ = after_held_;
  // Skipped, the line has ended; else its next piece is read again.
  line_goes_on_ = !mark.found;
  return mark;
}

bool read_line(TextInput& input, std::span<char, LINE_CAPACITY> line) {
  // line_goes_on_ still describes the previous piece here, so it must be read before it is reset.
  input.piece_began_line_ = !input.line_goes_on_;
  input.line_goes_on_ = false;
  if (input.state_ != TextInput::State::Reading) return false;
  if (!input.started_) input.start();

  std::size_t stored = 0;
  bool line_done = false;
  // Bytes of a long line read ahead come first.
  while (input.held_next_ < input.held_count_ && stored < LINE_CAPACITY - 1) {
    const unsigned char byte = input.held_[input.held_next_++];
    line[stored++] = static_cast<char>(byte);
    if (byte == '\n') {
      line_done = true;
      break;
    }
  }
  // The bytes held are used up, so an end found behind them now takes effect; the piece gathered
  // so far is still returned if the input merely ended.
  if (input.held_count_ != 0 && input.held_next_ == input.held_count_) {
    input.held_count_ = 0;
    input.held_next_ = 0;
    if (input.after_held_ != TextInput::State::Reading) {
      input.state_ = input.after_held_;
      line_done = true;
    }
  }
  // The text a block at a time, each byte through the filter.
  while (!line_done && stored < LINE_CAPACITY - 1) {
    if (input.text_at_ == input.text_size_ && !input.next_text_block()) {
      input.state_ = input.read_failed_ ? TextInput::State::Failed
                                        : TextInput::State::Ended;
      break;
    }
    const unsigned char* const text = input.text_;
    std::size_t at = input.text_at_;
    while (at < input.text_size_ && stored < LINE_CAPACITY - 1) {
      const unsigned char byte = text[at++];
      // A dropped CR takes no room: the limit of 254 counts the bytes kept.
      if (byte == CARRIAGE_RETURN) continue;
      if (byte == END_OF_TEXT) {
        input.state_ = TextInput::State::Ended;
        line_done = true;
        break;
      }
      line[stored++] = static_cast<char>(byte);
      if (byte == '\n') {
        line_done = true;
        break;
      }
    }
    input.text_at_ = at;
  }

  // A read error loses the line it interrupted.
  if (input.state_ == TextInput::State::Failed || stored == 0) return false;
  line[stored] = '\0';
  // A line of 254 bytes and a LF therefore goes on, and its LF becomes a piece of its own.
  input.line_goes_on_ = input.state_ == TextInput::State::Reading &&
                        stored == LINE_CAPACITY - 1 && line[stored - 1] != '\n';
  return true;
}

// A NUL among the line's own bytes also cuts the content: "ab", NUL, "cd" gives "ab".
std::string_view line_content(std::span<const char, LINE_CAPACITY> line) {
  // Every stored line is NUL-terminated, so strcspn stops at the first LF or
  // NUL, whichever comes first.
  return {line.data(), std::strcspn(line.data(), "\n")};
}

}  // namespace wyvo
