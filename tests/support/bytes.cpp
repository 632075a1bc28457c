/*
 * Builds the exact bytes that tests write to files or expect in them, and carries them to and from
 * disk. The functions share no state; both file helpers open in binary, so that Windows translates
 * no line ends.
 */
#include "support/bytes.h"

#include <fstream>
#include <iterator>

namespace wyvo::testing {

std::string pad(std::string_view value, std::size_t width) {
  std::string field(value.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string bytes_with_marker_at(std::size_t length, std::size_t offset,
                                 std::string_view marker) {
  std::string bytes(length, 'a');
  // A marker that runs over the end makes the result longer than `length`; an offset beyond
  // `length` throws.
  bytes.replace(offset, marker.size(), marker);
  return bytes;
}

std::string repeat(std::size_t count, std::string_view text) {
  std::string out;
  out.reserve(count * text.size());
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

std::string utf16_with_mark(std::string_view utf8, bool big_endian) {
  std::string out;
  const auto unit = [&](unsigned value) {
    const char high = static_cast<char>(value >> 8);
    const char low = static_cast<char>(value & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  unit(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                                             : 4;
    // Keeps the lead byte's payload: for C3 A9 the mask is 0x7F >> 2 = 0x1F, which leaves 3, and
    // the loop makes (3 << 6) | 0x29 = 0xE9.
    unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      code_point =
          (code_point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    if (code_point >= 0x10000) {
      // A surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D, then DE00.
      unit(0xD800 + ((code_point - 0x10000) >> 10));
      unit(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      unit(code_point);
    }
  }
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, since a write may fail only when the buffer is flushed.
  out.close();
  return out.good();
}

}  // namespace wyvo::testing
