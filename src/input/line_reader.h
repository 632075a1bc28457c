// Reads the tool's two text input files one line at a time, with the same
// byte filter on every platform: CR is dropped, 0x1A ends the input, and
// every other byte is kept as it is.
#ifndef WYVO_INPUT_LINE_READER_H_
#define WYVO_INPUT_LINE_READER_H_

#include <array>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/platform.h"

namespace wyvo {

// A line is at most 254 bytes followed by a NUL.
inline constexpr std::size_t LINE_CAPACITY = 255;

// How far along a long line the reader looks ahead, from the line's front.
inline constexpr std::size_t LOOK_AHEAD_LIMIT = 65536;
// How much of an input one read asks the system for.
inline constexpr std::size_t INPUT_BLOCK = 65536;

using LineBuffer = std::array<char, LINE_CAPACITY>;

// A file read front to back as text. A UTF-8 byte order mark as its first
// three bytes is not read. A file that begins with a UTF-16 byte order mark
// (FF FE, little-endian, or FE FF, big-endian) is read as the same text in
// UTF-8 would be, mark and all: converted as it is read, a block at a time,
// an unpaired surrogate and an odd last byte each giving U+FFFD. Once the
// input has ended (end of file, 0x1A) or failed (a read error), it stays so.
class TextInput {
 public:
  TextInput() = default;  // no file: reads nothing
  explicit TextInput(platform::File file) : file_(std::move(file)) {}
  // Its blocks are large: a TextInput is made once and given its file in
  // place, never copied or moved.
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Gives a TextInput that has read nothing yet its file.
  void open(platform::File file) { file_ = std::move(file); }

  // True once the first read has found a byte order mark of UTF-8, or of
  // UTF-16, whose text is read as UTF-8.
  [[nodiscard]] bool began_with_mark() const { return began_with_mark_; }
  // Text this reader cannot take, told by the file's first four bytes: a
  // UTF-32 byte order mark (FF FE 00 00, 00 00 FE FF), or the zero bytes of
  // UTF-16 or UTF-32 without a mark (x 00 x 00, 00 x 00 x, x 00 00 00,
  // 00 00 00 x, x a byte other than zero). Reads the first bytes ahead.
  enum class Unreadable { No, Utf32, WideWithoutMark };
  [[nodiscard]] Unreadable unreadable() {
    if (!started_) start();
    return unreadable_;
  }
  void close() {
    if (file_.is_open()) std::ignore = file_.close();
  }

  // Whether the piece read last was a line's front, and whether its line
  // goes on past it (the piece filled the line's room).
  [[nodiscard]] bool piece_began_line() const { return piece_began_line_; }
  [[nodiscard]] bool line_goes_on() const { return line_goes_on_; }

  // The first bytes of what follows 0x04 in the rest of a line, and whether
  // there was one.
  struct DataMark {
    bool found = false;
    std::array<char, 2> after{};
    std::size_t after_size = 0;
  };
  // When the line of the piece read last goes on: looks along the rest of
  // it, within the line's first LOOK_AHEAD_LIMIT bytes, for a 0x04. Found,
  // the rest of the line is skipped to its end and the bytes after the 0x04
  // are given (two at most, of the line); not found, the bytes looked at are
  // read again as the line's next pieces, so nothing is read twice from the
  // file. With `mark_in_piece`, the piece held a 0x04 already: the rest of
  // the line is skipped, and its first bytes are given as what follows.
  [[nodiscard]] DataMark find_data_mark(std::size_t piece_size,
                                        bool mark_in_piece);

 private:
  enum class State { Reading, Ended, Failed };
  enum class Coding { Bytes, Utf16LittleEndian, Utf16BigEndian };

  friend bool read_line(TextInput& input, std::span<char, LINE_CAPACITY> line);

  // Reads the first four bytes ahead, and drops a byte order mark among
  // them.
  void start();
  // Whether the four bytes read ahead have the zero bytes of UTF-16 or
  // UTF-32 text without a mark.
  [[nodiscard]] bool is_wide_without_mark() const;
  // The next byte of the file, or EOF. The reader takes the bytes from a
  // block of its own, filled by one read of the system's, rather than a call
  // per byte.
  int stored_byte() {
    return taken_ < buffered_ ? buffer_[taken_++] : refill();
  }
  int refill();
  // Reads the next block of the file; false at its end or on an error.
  bool fill();
  // The next byte as stored, the look-ahead first, or EOF.
  int raw_byte() {
    if (ahead_next_ < ahead_count_) return ahead_[ahead_next_++];
    return stored_byte();
  }
  // Whether bytes as stored wait to be taken, without reading the file.
  [[nodiscard]] bool raw_bytes_wait() const {
    return (ahead_next_ < ahead_count_ && ahead_[ahead_next_] != EOF) ||
           taken_ < buffered_;
  }
  // Makes the next block of the text the one to take bytes from: the bytes
  // as stored, or for UTF-16 the same text in UTF-8, converted a block at a
  // time. False at the end of the input, or on a read error.
  bool next_text_block();
  // Converts the UTF-16 units that wait (reading the file only when none
  // does) into converted_, as far as it has room.
  void convert_block();
  // The next UTF-16 code unit, or NO_UNIT, or ODD_BYTE.
  int next_unit();
  // The next byte of a line, the byte filter applied, or EOF at the input's
  // end, which then records how the input ended in after_held_.
  int next_line_byte();
  // Takes bytes of the line up to its end, giving the first two in `mark`.
  void skip_to_line_end(DataMark& mark);

  platform::File file_;
  bool read_failed_ = false;
  State state_ = State::Reading;
  Coding coding_ = Coding::Bytes;
  bool started_ = false;
  bool began_with_mark_ = false;
  Unreadable unreadable_ = Unreadable::No;
  // Bytes read ahead while looking for a mark, still to be delivered.
  std::array<int, 4> ahead_{};
  std::size_t ahead_count_ = 0;
  std::size_t ahead_next_ = 0;
  // Written before they are read: left as they are at construction, which
  // costs nothing for a TextInput that reads a short file. A block of 64 KiB
  // reads a long list in few calls.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  std::array<unsigned char, INPUT_BLOCK> buffer_;
  std::size_t buffered_ = 0;
  std::size_t taken_ = 0;
  // A unit read after an unpaired high surrogate, still to be converted.
  int held_unit_ = -1;
  // The block of text bytes taken now: [text_at_, text_size_) of text_.
  const unsigned char* text_ = nullptr;
  std::size_t text_size_ = 0;
  std::size_t text_at_ = 0;
  // The look-ahead's bytes, once they are text, and the UTF-8 of a block of
  // UTF-16 (at most 4 bytes a character, two units).
  std::array<unsigned char, 4> ahead_bytes_{};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  std::array<unsigned char, INPUT_BLOCK> converted_;
  std::size_t converted_size_ = 0;
  // Bytes of a long line read ahead and not taken for a 0x04, read again
  // before anything else, and how the input ended, if it did, after them.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  std::array<unsigned char, LOOK_AHEAD_LIMIT> held_;
  std::size_t held_count_ = 0;
  std::size_t held_next_ = 0;
  State after_held_ = State::Reading;
  bool piece_began_line_ = false;
  bool line_goes_on_ = false;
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
