// The tool's rules for text that hold on every system: its one letter-case
// rule (A to Z fold to a to z, and no other byte is folded, whatever the
// coding of the text) and what is UTF-8. Plain functions of bytes, below
// every layer that needs them.
#ifndef WYVO_PLATFORM_TEXT_H_
#define WYVO_PLATFORM_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace wyvo {

[[nodiscard]] constexpr char fold_ascii(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a')
                                    : byte;
}

// Whether `a` and `b` are the same bytes but for ASCII letter case.
[[nodiscard]] constexpr bool same_but_for_case(std::string_view a,
                                               std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  }
  return true;
}

// The bytes of `text` before `position`, and from `position` on; a position
// past the end counts as the end. Unlike substr these cannot throw: the tool
// is built without exceptions.
[[nodiscard]] constexpr std::string_view before(std::string_view text,
                                                std::size_t position) {
  return {text.data(), position < text.size() ? position : text.size()};
}
[[nodiscard]] constexpr std::string_view from(std::string_view text,
                                              std::size_t position) {
  return position < text.size()
             ? std::string_view(text.data() + position, text.size() - position)
             : std::string_view();
}

// The four bytes ".mp3" that the MP3 name test looks for, in any case.
inline constexpr std::string_view MP3_EXTENSION = ".mp3";

// Whether the four bytes of `name` from `position` on are ".mp3", A to Z
// folded to a to z; false when the name ends before its fourth.
[[nodiscard]] constexpr bool holds_mp3_extension_at(std::string_view name,
                                                    std::size_t position) {
  return position <= name.size() &&
         same_but_for_case(before(from(name, position), MP3_EXTENSION.size()),
                           MP3_EXTENSION);
}

// The byte of `text` at `i` as a number, 0 past its end.
[[nodiscard]] constexpr unsigned byte_at(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// The length of the well-formed UTF-8 sequence at the front of `text`, or 0
// when none starts there.
[[nodiscard]] constexpr std::size_t utf8_sequence_length(
    std::string_view text) {
  const unsigned lead = byte_at(text, 0);
  // The second byte's range, by lead byte (Unicode's table of well-formed
  // sequences); the later ones are 80 to BF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  std::size_t length = 0;
  if (lead < 0x80) return text.empty() ? 0 : 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  const unsigned second = byte_at(text, 1);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    const unsigned next = byte_at(text, i);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return length;
}

// Whether `text` holds a byte over 0x7F: text that ASCII does not cover.
[[nodiscard]] constexpr bool holds_byte_over_ascii(std::string_view text) {
  return std::ranges::any_of(
      text, [](char byte) { return static_cast<unsigned char>(byte) > 0x7F; });
}

// Whether `text` is well-formed UTF-8 and holds a byte over 0x7F: UTF-8
// beyond doubt, not ASCII or the bytes of an 8-bit code page.
[[nodiscard]] constexpr bool is_utf8_beyond_ascii(std::string_view text) {
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < text.size();) {
    // Most text of most lists is ASCII: a byte at a time, with no call.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence_length(from(text, i));
    if (length == 0) return false;
    beyond_ascii = true;
    i += length;
  }
  return beyond_ascii;
}

}  // namespace wyvo

#endif  // WYVO_PLATFORM_TEXT_H_
