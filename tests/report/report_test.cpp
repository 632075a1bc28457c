#include "report/report.h"

#include <gtest/gtest.h>

#include "support/memory_stream.h"

namespace wyvo::testing {
namespace {

// On a terminal every line reaches the system as it is printed; elsewhere
// lines wait in the stream's buffer (a console without the flush shows the
// report in blocks of 4 KB).
TEST(ReportTest, TerminalGetsEachLineAtOnceAndAFileInBlocks) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "file");
    MemoryStream out;
    std::setvbuf(out.get(), nullptr, _IOFBF, 65536);
    const Report report(out.get(), {.terminal = terminal});
    report.print({"one\n"});
    EXPECT_EQ(out.written(), terminal ? 4U : 0U);
    report.print({"two ", Report::from_inputs("lines"), "\n"});
    EXPECT_EQ(out.written(), terminal ? 14U : 0U);
    EXPECT_EQ(out.text(), "one\ntwo lines\n");
  }
}

TEST(ReportTest, Utf8SequencesAreWellFormedOrNone) {
  const struct {
    std::string_view bytes;
    std::size_t length;
  } rows[] = {
      {"a", 1},
      {"\xC2\x80", 2},
      {"\xC2", 0},
      {"\xC1\xBF", 0},
      {"\xE0\xA0\x80", 3},
      {"\xE0\x9F\x80", 0},
      {"\xED\x9F\xBF", 3},
      {"\xED\xA0\x80", 0},
      {"\xF0\x90\x80\x80", 4},
      {"\xF4\x90\x80\x80", 0},
      {"\xF5\x80\x80\x80", 0},
      {"\x9B", 0},
      // A later byte that is no continuation ends it: ESC is never inside.
      {"\xE2\x80\x1B", 0},
      {"\xF0\x90\x80\x1B", 0},
      // Below F0's range: an overlong form, no sequence.
      {"\xF0\x8F\xBF\xBF", 0},
      // The last letter of two bytes (NKo).
      {"\xDF\xBF", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.bytes)));
    EXPECT_EQ(utf8_sequence_length(row.bytes), row.length);
  }
}

}  // namespace
}  // namespace wyvo::testing
