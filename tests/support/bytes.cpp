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
  bytes.replace(offset, marker.size(), marker);
  return bytes;
}

std::string repeat(std::size_t count, std::string_view text) {
  std::string out;
  out.reserve(count * text.size());
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out.good();
}

}  // namespace wyvo::testing
