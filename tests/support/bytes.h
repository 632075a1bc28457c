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

// The whole file; "" when it cannot be read.
std::string read_file(const std::string& path);

// Replaces the file's bytes (creating it with mode 0644 when new); false when
// that fails.
[[nodiscard]] bool write_file(const std::string& path, std::string_view bytes);

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_BYTES_H_
