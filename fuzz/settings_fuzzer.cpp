// Arbitrary bytes as the settings file: the line reader against a plain model
// of its byte filter, then the settings reader and the record it leads to.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/line_reader.h"
#include "input/settings.h"
#include "invariants.h"
#include "support/streams.h"

namespace {

using wyvo::fuzz::require;

// The contents the reader must give: a byte order mark first dropped, CRs
// gone, the input cut at 0x1A, lines ended after their LF or after 254 bytes,
// each content cut at LF or NUL.
std::vector<std::string> model_contents(const std::string& stored) {
  const std::string_view mark = "\xEF\xBB\xBF";
  const std::string bytes =
      stored.starts_with(mark) ? stored.substr(mark.size()) : stored;
  std::string filtered;
  for (const char byte : bytes) {
    if (byte == '\x1A') break;
    if (byte != '\r') filtered += byte;
  }
  std::vector<std::string> contents;
  std::size_t start = 0;
  while (start < filtered.size()) {
    std::size_t length = 0;
    while (length < wyvo::LINE_CAPACITY - 1 &&
           start + length < filtered.size()) {
      if (filtered[start + length++] == '\n') break;
    }
    const std::string piece = filtered.substr(start, length);
    contents.push_back(
        piece.substr(0, piece.find_first_of(std::string("\n\0", 2))));
    start += length;
  }
  return contents;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  require(std::freopen("/dev/null", "w", stdout) != nullptr,
          "stdout to /dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> expected = model_contents(bytes);
  wyvo::TextInput input = wyvo::testing::input_from(bytes);
  wyvo::LineBuffer line{};
  std::size_t lines = 0;
  while (wyvo::read_line(input, line)) {
    require(std::memchr(line.data(), '\0', line.size()) != nullptr,
            "a line is NUL-terminated inside its buffer");
    const std::string_view content = wyvo::line_content(line);
    require(content.size() <= wyvo::LINE_CAPACITY - 1,
            "content of at most 254 bytes");
    require(content.find_first_of(std::string_view("\r\n\0\x1A", 4)) ==
                std::string_view::npos,
            "no CR, LF, NUL or 0x1A in a content");
    require(lines < expected.size() && content == expected[lines],
            "the reader gives the model's lines");
    ++lines;
  }
  require(lines == expected.size(), "no line is lost");
  require(!wyvo::read_line(input, line), "no line stays no line");

  wyvo::TextInput settings = wyvo::testing::input_from(bytes);
  wyvo::TagFields fields;
  const wyvo::Report report(stdout);
  const bool read = wyvo::read_settings(settings, line, fields, report);
  require(read == (expected.size() >= 6), "settings read iff six lines");
  wyvo::fuzz::check_fields(fields);
  require(fields.title == wyvo::blank_field, "settings leave the title blank");
  if (read) wyvo::print_settings_summary(fields, report);
  wyvo::fuzz::check_record(fields);
  return 0;
}
