// The settings file as the tool reads it: missing lines end the run, values
// are padded or cut to their fields.
#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class SettingsE2eTest : public ToolTest {};

struct MissingLineCase {
  const char* name;
  std::string settings;
  const char* message;
};

TEST_F(SettingsE2eTest, MissingLineEndsTheRunWithItsMessage) {
  const MissingLineCase cases[] = {
      {"empty file", "", "\nError in file wyvo.cfg\n"},
      {"one line", "TAG\n", "\nError in file wyvo.cfg\n"},
      {"two lines", "TAG\ntitle\n",
       "\nError in file wyvo.cfg (Artist field)\n"},
      {"three lines", "1\n2\n3\n", "\nError in file wyvo.cfg (Album field)\n"},
      {"0x1A inside line 4", "1\n2\nBand\nLi\x1Ave\n1999\nc\n",
       "\nError in file wyvo.cfg (Year field)\n"},
      {"five lines", "1\n2\n3\n4\n5\n",
       "\nError in file wyvo.cfg (Comment field)\n"},
  };
  // One list entry, so that a tool that went on past the settings error would print its name and
  // break the exact match on the output.
  ASSERT_TRUE(write_file("descript.ion", "a.mp3 never read\n"));
  for (const MissingLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file("wyvo.cfg", c.settings));
    const RunResult result = run_tool();
    EXPECT_EQ(result.out, banner() + c.message);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 1);
  }
  EXPECT_FALSE(file_exists("a.mp3"));
}

struct ValuesCase {
  const char* name;
  std::string settings;
  std::string expected_summary;
};

TEST_F(SettingsE2eTest, ValuesArePaddedOrCutToTheirFields) {
  // The first piece is the 30 A and 224 x, 254 bytes, cut to the A for the artist. The second is
  // the 30 B and 16 y, cut to the B for the album.
  const std::string long_line3 =
      std::string(30, 'A') + std::string(224, 'x') + std::string(30, 'B') +
      std::string(16, 'y');  // 300 bytes: its second piece starts at byte 254
  const ValuesCase cases[] = {
      {"short values", "TAG\n\nBand\nLive\n1999\nDemo\n",
       summary("Band", "Live", "1999", "Demo")},
      {"CR LF line ends", "TAG\r\n\r\nBand\r\nLive\r\n1999\r\nDemo\r\n",
       summary("Band", "Live", "1999", "Demo")},
      {"values cut at 30 and 4 bytes",
       "x\ny\n" + std::string(40, 'a') + "\n" + std::string(31, 'b') +
           "\n2001 words\n" + std::string(30, 'c') + "\n",
       summary(std::string(30, 'a'), std::string(30, 'b'), "2001",
               std::string(30, 'c'))},
      {"empty year, blanks kept", "\n\n  Band  \n\n\n%s\n",
       summary("  Band  ", "", "", "%s")},
      {"last line without line end", "1\n2\nA\nB\nC\nlast",
       summary("A", "B", "C", "last")},
      {"lines after the sixth ignored", "1\n2\nA\nB\nC\nD\nmore\n\x1A\xff junk",
       summary("A", "B", "C", "D")},
      // Line 3 arrives in two pieces: the second becomes the album, and
      // every later setting moves down one line.
      {"300-byte line 3 shifts the rest",
       "1\n2\n" + long_line3 + "\nyear-line\ncomment-line\nsixth\n",
       summary(std::string(30, 'A'), std::string(30, 'B'), "year",
               "comment-line")},
      {"high bytes pass", "1\n2\n\xc3\xa9t\xc3\xa9\n\xff\n\x80\n\t\n",
       summary("\xc3\xa9t\xc3\xa9", "\xff", "\x80", "\t")},
  };
  // With an empty list no entry lines stand between the summary and the total, which is 0.
  ASSERT_TRUE(write_file("descript.ion", ""));
  for (const ValuesCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file("wyvo.cfg", c.settings));
    const RunResult result = run_tool();
    EXPECT_EQ(result.out, banner() + c.expected_summary + total(0));
    EXPECT_EQ(result.exit_status, 0);
  }
}

}  // namespace
}  // namespace wyvo::testing
