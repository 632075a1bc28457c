// Bytes in and out of files, and fields padded as the tool pads them: the
// helpers that the tests, the fuzz targets and the benchmark share.
#ifndef WYVO_TESTS_SUPPORT_BYTES_H_
#define WYVO_TESTS_SUPPORT_BYTES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace wyvo::testing {

// `value` cut or padded with blanks to `width` bytes.
std::string pad(std::string_view value, std::size_t width);

// `length` bytes 'a', with `marker` at `offset`.
std::string bytes_with_marker_at(std::size_t length, std::size_t offset,
                                 std::string_view marker);

// `text`, `count` times over.
std::string repeat(std::size_t count, std::string_view text);

// The UTF-8 text `utf8` in UTF-16 with its byte order mark, little-endian
// unless `big_endian`, as Notepad and Total Commander save it.
std::string utf16_with_mark(std::string_view utf8, bool big_endian = false);

// The whole file; "" when it cannot be read.
std::string read_file(const std::string& path);

// Replaces the file's bytes (creating it with mode 0644 when new); false when
// that fails.
[[nodiscard]] bool write_file(const std::string& path, std::string_view bytes);

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_BYTES_H_
