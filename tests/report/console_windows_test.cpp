// The report on a Windows console: each piece converted from its coding to
// UTF-16, and the controls of the inputs' text shown as '?' after the
// conversion. The console is a function that collects what it is given.
#include <gtest/gtest.h>

#include <string>

#include "report/report.h"

namespace wyvo::testing {
namespace {

std::u16string shown;

bool collect(std::span<const char16_t> text) {
  shown.append(text.begin(), text.end());
  return true;
}

TEST(ConsoleReportTest, PiecesAreConvertedFromTheirCodingAndFiltered) {
  using platform::NameCoding;
  // Code pages 1252 and 437, as under wine's default locale.
  const struct {
    const char* name;
    std::string_view bytes;
    NameCoding coding;
    std::u16string expected;
  } rows[] = {
      {"ANSI", "caf\xE9.mp3", NameCoding::Ansi, u"caf\u00E9.mp3"},
      {"bytes are ANSI", "\x80 \x9C", NameCoding::Bytes, u"\u20AC \u0153"},
      {"OEM", "caf\x82.mp3", NameCoding::Oem, u"caf\u00E9.mp3"},
      {"UTF-8", "\xE6\x97\xA5", NameCoding::Utf8, u"\u65E5"},
      {"C0 controls and DEL", "a\x01\x1B[2K\x7F", NameCoding::Ansi, u"a??[2K?"},
      {"a C1 control once converted", "\x81\x8D", NameCoding::Ansi, u"??"},
      {"a C1 control in UTF-8",
       "\xC2\x9B"
       "31m",
       NameCoding::Utf8, u"?31m"},
      // The edges of the controls, as on a POSIX terminal.
      {"unit separator and backspace", "\x1F\x08", NameCoding::Ansi, u"??"},
      {"first and last C1 control", "\xC2\x80\xC2\x9F", NameCoding::Utf8,
       u"??"},
      {"letters after the C1 controls, UTF-8", "\xC2\xA0\xC2\xB0\xC2\xBF",
       NameCoding::Utf8, u"\u00A0\u00B0\u00BF"},
      {"letters after the C1 controls, ANSI", "\xA0\xB0\xBF", NameCoding::Ansi,
       u"\u00A0\u00B0\u00BF"},
  };
  const Report report(stdout, {.terminal = true, .takes_characters = true},
                      collect);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shown.clear();
    report.print({"[", Report::from_inputs(row.bytes, row.coding), "]\n"});
    EXPECT_EQ(shown, u"[" + row.expected + u"]\n");
  }
  // The tool's own text is never filtered.
  shown.clear();
  report.print({"\x1B\n"});
  EXPECT_EQ(shown, u"\x1B\n");
}

}  // namespace
}  // namespace wyvo::testing
