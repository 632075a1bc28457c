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
#include "run/report_lines.h"
#include "support/streams.h"

namespace {

using wyvo::fuzz::require;

// UTF-16 after its mark, in UTF-8: each unit or pair of surrogates as its
// character, anything else (an unpaired surrogate, an odd last byte) as
// U+FFFD.
std::string utf8_of_utf16(std::string_view units, bool big_endian) {
  std::vector<long> code_units;
  for (std::size_t i = 0; i < units.size(); i += 2) {
    if (i + 1 == units.size()) {
      code_units.push_back(-1);
      break;
    }
    const auto a = static_cast<unsigned char>(units[i]);
    const auto b = static_cast<unsigned char>(units[i + 1]);
    code_units.push_back(big_endian ? (a << 8) | b : a | (b << 8));
  }
  std::string out;
  const auto put = [&](unsigned long c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < code_units.size(); ++i) {
    const long unit = code_units[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const long next = i + 1 < code_units.size() ? code_units[i + 1] : -1;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      put(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else if (unit < 0 || (unit >= 0xD800 && unit <= 0xDFFF)) {
      put(0xFFFD);
    } else {
      put(static_cast<unsigned long>(unit));
    }
  }
  return out;
}

// The contents the reader must give: a byte order mark first dropped (and
// UTF-16 after its mark read as UTF-8), CRs gone, the input cut at 0x1A,
// lines ended after their LF or after 254 bytes, each content cut at LF or
// NUL.
std::vector<std::string> model_contents(const std::string& stored) {
  const std::string_view mark = "\xEF\xBB\xBF";
  const bool utf32 = stored.starts_with(std::string_view("\xFF\xFE\0\0", 4));
  const bool little = !utf32 && stored.starts_with("\xFF\xFE");
  const bool big = stored.starts_with("\xFE\xFF");
  const std::string bytes =
      stored.starts_with(mark) ? stored.substr(mark.size())
      : little || big ? utf8_of_utf16(std::string_view(stored).substr(2), big)
                      : stored;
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
  const bool read =
      wyvo::read_settings(settings, line, fields) == wyvo::MissingLine::None;
  require(read == (expected.size() >= 6), "settings read iff six lines");
  wyvo::fuzz::check_fields(fields);
  require(fields.title == wyvo::BLANK_FIELD, "settings leave the title blank");
  if (read) {
    wyvo::print_settings_echo(report, fields,
                              wyvo::platform::NameCoding::Bytes);
  }
  wyvo::fuzz::check_record(fields);
  return 0;
}
