// The report on a terminal: text from the inputs cannot drive the terminal,
// and every line reaches it in one write. Elsewhere the report is bytes.

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class TerminalE2eTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    ASSERT_TRUE(write_file("wyvo.cfg",
                           "TAG\n\nBa\x1b]0;pwned\x07nd\nLive\t1\n\x7f"
                           "99\n"
                           "Demo \xC2\x9B"
                           "31m\n"));
    for (const Row& row : ROWS) {
      if (row.exists) {
        ASSERT_TRUE(write_file(name_on_disk(row.name), ""));
      }
    }
    std::string list;
    for (const Row& row : ROWS) list += "\"" + row.name + "\" T\n";
    ASSERT_TRUE(write_file("descript.ion", list));
  }

  struct Row {
    const char* label;
    std::string name;
    std::string shown;  // on a terminal
    bool exists;
  };
  static inline const Row ROWS[] = {
      {"ESC sequences", "\x1b[2K\x1b[1Ax.mp3", "?[2K?[1Ax.mp3", false},
      {"BEL and TAB", "a\x07\tb.mp3", "a??b.mp3", false},
      {"C1 CSI in UTF-8",
       "c\xC2\x9B"
       "2Kd.mp3",
       "c?2Kd.mp3", false},
      {"C2 before DEL", "e\xC2\x7F.mp3", "e\xC2?.mp3", false},
      {"UTF-8 and 8-bit text", "caf\xC3\xA9 \xC2\xA0\xE9t\xE9.mp3",
       "caf\xC3\xA9 \xC2\xA0\xE9t\xE9.mp3", true},
      {"the ends of the C0 range, and BS", "\x01\x1F\x08.mp3", "???.mp3",
       false},
      {"the ends of the C1 range in UTF-8, and OSC",
       "\xC2\x80\xC2\x9F\xC2\x9D"
       "0;t.mp3",
       "???0;t.mp3", false},
      // An 8-bit terminal takes a raw 0x80 to 0x9F for a C1 control.
      {"raw CSI and OSC",
       "r\x9B"
       "2Kq\x9D"
       "0;t.mp3",
       "r?2Kq?0;t.mp3", false},
      {"CP866 capitals", "\x80\x9F.mp3", "??.mp3", false},
      // Zhe and an em dash, whose bytes are text in Windows-1252 as well.
      {"UTF-8 whose bytes hold 0x80 to 0x9F", "\xD0\x96\xE2\x80\x94.mp3",
       "\xD0\x96\xE2\x80\x94.mp3", true},
      // ESC as the third byte of what begins as UTF-8.
      {"ESC inside a broken sequence", "x\xE2\x80\x1B[2K.mp3",
       "x\xE2?\?[2K.mp3", false},
      {"too long, with ESC", std::string(130, '\x1b') + ".mp3",
       std::string(130, '?') + ".mp3", false},
  };

  // The report, with each name as `pick` gives it.
  static std::string expected(std::string (*pick)(const Row&),
                              bool on_terminal) {
    std::string entries;
    for (const Row& row : ROWS) {
      const std::string name = pick(row);
      entries += name + "\n";
      if (row.name.size() > 127) {
        entries += "Skip file " + name + " (name too long)\n";
      } else if (!row.exists) {
        entries += "Skip file " + name + " (not found)\n";
      }
    }
    // On a terminal the comment's C2 9B is one '?', so it shows one byte
    // shorter than its field.
    const std::string on_screen =
        " Artist: [Ba?]0;pwned?nd                ]\n"
        "  Album: [Live?1                        ]\n"
        "   Year: [?99 ]\n"
        "Comment: [Demo ?31m                    ]\n"
        "=========================================\n\n";
    const std::string as_stored = summary("Ba\x1b]0;pwned\x07nd", "Live\t1",
                                          "\x7f"
                                          "99",
                                          "Demo \xC2\x9B"
                                          "31m");
    unsigned count = 0;
    for (const Row& row : ROWS) count += row.name.size() > 127 ? 0 : 1;
    return banner() + (on_terminal ? on_screen : as_stored) + entries +
           total(count);
  }
};

// The terminal of these rows reads UTF-8.
const std::vector<std::string> UTF8_LOCALE = {"LC_ALL=C.UTF-8"};

TEST_F(TerminalE2eTest, PosixControlsFromTheInputsShowAsQuestionMarks) {
  const RunResult result =
      run_tool({.stdout_to = StdoutTo::Terminal, .env = UTF8_LOCALE});
  EXPECT_EQ(result.out, as_on_terminal(expected(
                            [](const Row& r) { return r.shown; }, true)));
  EXPECT_EQ(result.exit_status, 0);
}

// Standard error on a terminal gets the same filter: an argument cannot
// drive the terminal from the unknown option's line, nor from a folder's.
TEST_F(TerminalE2eTest, PosixErrorLinesShowControlsAsQuestionMarks) {
  const struct {
    const char* name;
    std::string argument;
    std::string shown;
  } rows[] = {
      {"unknown option", "-\x1b]0;x\x07\x1b[2J",
       "wyvo: no option -?]0;x??[2J (wyvo --help shows the usage)\r\n"},
      {"folder", "\x1b[2Jgone",
       "WYVO v0.02.\r\n\r\nError open ?[2Jgone: No such file or "
       "directory\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult result =
        run_tool({.args = {row.argument}, .stdout_to = StdoutTo::Terminal});
    EXPECT_EQ(result.out, row.shown);
  }
  // To a file the bytes go as they are.
  const RunResult to_file = run_tool({.args = {"\x1b[2Jgone"}});
  EXPECT_EQ(to_file.err, "Error open \x1b[2Jgone: No such file or directory\n");
}

TEST_F(TerminalE2eTest, ReportToAFileIsByteForByte) {
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, expected([](const Row& r) { return r.name; }, false));
  EXPECT_EQ(result.exit_status, 0);
}

// Line-buffered on a terminal: each line shows at once and none is split.
TEST_F(TerminalE2eTest, PosixEveryLineIsOneWrite) {
  if (!have_program("strace")) GTEST_SKIP() << "needs strace (Debian: strace)";
  const FileRemovedAtEnd trace_log(dir_ + "-writes.log");
  const std::string& log = trace_log.path;
  const RunResult result = run_tool(
      {.stdout_to = StdoutTo::Terminal, .trace_to = log, .env = UTF8_LOCALE});
  const std::vector<std::string> writes = traced_writes(read_file(log));
  EXPECT_EQ(result.exit_status, 0);
  std::string joined;
  for (const std::string& write : writes) {
    EXPECT_EQ(write.back(), '\n') << ::testing::PrintToString(write);
    joined += write;
  }
  EXPECT_EQ(as_on_terminal(joined), result.out);
  // At least one write per entry: each line shows as it is reached.
  EXPECT_GE(writes.size(), std::size(ROWS));
}

// On a Windows console each text shows in the letters of its own coding: a
// name that reaches no file in UTF-8 when it is UTF-8 beyond doubt, else in
// the code page that reached the list's other files (OEM for Far's lists),
// and a settings value in UTF-8 when it is UTF-8 beyond doubt. wine shows a
// program started on a terminal a console of its own, on that terminal in
// UTF-8; its code pages are 1252 and 437.
TEST_F(TerminalE2eTest, WindowsConsoleShowsEachNameInItsListsCoding) {
  ASSERT_TRUE(windows_tool()) << "a test of wyvo.exe";
  clear_folder(".", {});
  ASSERT_TRUE(
      write_file("wyvo.cfg", "TAG\n\n\xC3\x84rzte\nLive\n1999\nDemo\n"));
  struct {
    const char* name;
    std::string list;
    std::vector<std::string> shown;
  } rows[] = {
      {"UTF-8 list without a mark, name reaching no file",
       "L\xC3\xBC"
       "cke.mp3 T\n",
       {"L\u00FCcke.mp3", "Skip file L\u00FCcke.mp3"}},
      {"OEM list: a name reaches its file as OEM, the next reaches none",
       "caf\x82.mp3 T\n\x9A"
       "ber.mp3 T\n",
       {"caf\u00E9.mp3", "\u00DCber.mp3", "Skip file \u00DCber.mp3"}},
      {"ANSI list, name reaching no file",
       "\xC4rger.mp3 T\n",
       {"\u00C4rger.mp3"}},
      {"UTF-8 list without a mark, a name too long",
       repeat(70, "\xC3\xBC") + ".mp3 T\n",
       {repeat(70, "\u00FC") + ".mp3\r\n"}},
  };
  ASSERT_TRUE(make_file_as_the_system_does("caf\x82.mp3", "oem", ""));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(write_file("descript.ion", row.list));
    const RunResult result = run_tool({.stdout_to = StdoutTo::Terminal});
    const std::string shown = without_cursor_controls(result.out);
    EXPECT_NE(shown.find("Artist: [\u00C4rzte"), std::string::npos) << shown;
    for (const std::string& text : row.shown) {
      EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
    }
  }
}

struct LocaleRow {
  const char* name;
  std::vector<std::string> env;
  bool utf8;  // the terminal reads UTF-8
};

// A terminal that does not read UTF-8 takes every byte 0x80 to 0x9F for a
// C1 control, also inside what would be UTF-8 (C3 9B is a letter there, and
// CSI on an ISO-8859-1 or KOI8-R terminal): each shows as '?'. The locale
// is the first of LC_ALL, LC_CTYPE and LANG that is set and not empty.
TEST_F(TerminalE2eTest, PosixEightBitTerminalGetsNoRawC1Byte) {
  const std::string name =
      "\xC3\x9B"
      "2K\xC5\x9B"
      "0;t\xC3\xA9.mp3";
  ASSERT_TRUE(write_file("wyvo.cfg", "TAG\n\nBand\nLive\n1999\nDemo\n"));
  ASSERT_TRUE(write_file("descript.ion", "\"" + name + "\" T\n"));
  const std::vector<std::string> unset = {"LC_ALL", "LC_CTYPE", "LANG"};
  const auto with = [&](std::vector<std::string> settings) {
    settings.insert(settings.begin(), unset.begin(), unset.end());
    return settings;
  };
  const LocaleRow rows[] = {
      {"ISO-8859-1", with({"LANG=de_DE.ISO-8859-1"}), false},
      {"KOI8-R", with({"LC_ALL=ru_RU.KOI8-R", "LANG=ru_RU.UTF-8"}), false},
      {"C", with({"LC_ALL=C", "LANG=en_US.UTF-8"}), false},
      {"POSIX in LC_CTYPE", with({"LC_CTYPE=POSIX", "LANG=C.UTF-8"}), false},
      {"nothing set", with({}), false},
      {"C.UTF-8", with({"LC_ALL=C.UTF-8"}), true},
      {"utf8 in LC_CTYPE, an empty LC_ALL",
       with({"LC_ALL=", "LC_CTYPE=de_DE.utf8", "LANG=C"}), true},
      {"LANG alone", with({"LANG=en_US.UTF-8"}), true},
      {"a modifier after the coding", with({"LANG=sr_RS.UTF-8@latin"}), true},
  };
  for (const LocaleRow& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult terminal =
        run_tool({.stdout_to = StdoutTo::Terminal, .env = row.env});
    const std::string shown = row.utf8 ? name : "\xC3?2K\xC5?0;t\xC3\xA9.mp3";
    const auto entry = [](const std::string& text) {
      std::string lines = text;
      lines += "\nSkip file ";
      lines += text;
      lines += " (not found)\n";
      return lines;
    };
    EXPECT_EQ(terminal.out, as_on_terminal(report(entry(shown), 1)));
    // To a file or a pipe the report is the list's bytes.
    const RunResult file = run_tool({.env = row.env});
    EXPECT_EQ(file.out, report(entry(name), 1));
  }
}

}  // namespace
}  // namespace wyvo::testing
