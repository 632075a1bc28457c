// Lists as real file managers write them: a UTF-8 byte order mark first, and
// the names Descript.ion and DESCRIPT.ION.
#include <sys/stat.h>

#include <filesystem>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class RealListsE2eTest : public StandardSettingsTest {
 protected:
  // A fresh folder with the settings `settings`, the list `list` named
  // `list_name` (none for nullptr) and x.mp3 holding `mp3`.
  static void make_inputs(const std::string& settings, const char* list_name,
                          const std::string& list, const std::string& mp3) {
    clear_folder(".", {});
    ASSERT_TRUE(write_file("wyvo.cfg", settings));
    if (list_name != nullptr) {
      ASSERT_TRUE(write_file(list_name, list));
    }
    ASSERT_TRUE(write_file("x.mp3", mp3));
  }
};

const std::string MARK = "\xEF\xBB\xBF";

TEST_F(RealListsE2eTest, ByteOrderMarkFirstIsNotRead) {
  ASSERT_TRUE(write_file("a.mp3", "a"));
  ASSERT_TRUE(write_file("b c.mp3", "b"));
  ASSERT_TRUE(write_file("descript.ion",
                         MARK + "a.mp3 First\r\n\"b c.mp3\" Quoted\r\n"));
  const RunResult list = run_tool();
  EXPECT_EQ(list.out, report("a.mp3\nb c.mp3\n", 2));
  EXPECT_EQ(read_file("a.mp3"), "a" + standard_record("First"));
  EXPECT_EQ(read_file("b c.mp3"), "b" + standard_record("Quoted"));

  // Line 1 of the settings is never used: a mark shows only when the line
  // (252 to 254 bytes with its LF) is long enough that the mark's bytes
  // would push its end into line 2.
  for (const std::size_t length : {251, 252, 253}) {
    SCOPED_TRACE(length);
    ASSERT_TRUE(write_file("wyvo.cfg", MARK + std::string(length, 'x') +
                                           "\n\nBand\nLive\n1999\nDemo\n"));
    ASSERT_TRUE(write_file("descript.ion", ""));
    const RunResult settings = run_tool();
    EXPECT_EQ(settings.out, report("", 0));
  }
}

struct OtherCaseRow {
  const char* name;
  std::vector<std::string> lists;  // each holds "x.mp3 <its name>"
};

// Names differ from descript.ion only in the case of ASCII letters: the one
// such name is read when the exact name is not there.
TEST_F(RealListsE2eTest, ListNamedInOtherCaseIsRead) {
  const OtherCaseRow rows[] = {
      {"Descript.ion", {"Descript.ion"}},
      {"DESCRIPT.ION", {"DESCRIPT.ION"}},
      {"exact name wins", {"descript.ion", "Descript.ion"}},
  };
  for (const OtherCaseRow& row : rows) {
    SCOPED_TRACE(row.name);
    clear_folder(".");
    ASSERT_TRUE(write_file("x.mp3", ""));
    for (const std::string& list : row.lists) {
      ASSERT_TRUE(write_file(list, "x.mp3 " + list + "\n"));
    }
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, report("x.mp3\n", 1));
    EXPECT_EQ(read_file("x.mp3"), standard_record(row.lists.front()));
    EXPECT_EQ(result.exit_status, 0);
  }
}

struct NoListRow {
  const char* name;
  std::vector<std::string> lists;
  std::string err;
  bool posix_only = false;  // a Windows folder cannot hold these lists
};

// Two names of other case, or names that only look alike, are no list.
TEST_F(RealListsE2eTest, ListOfNoOneNameInOtherCaseIsNotRead) {
  const NoListRow rows[] = {
      // A Windows folder cannot hold both; wine on Linux reads one of them.
      {"two variants",
       {"Descript.ion", "DESCRIPT.ION"},
       "Error open descript.ion: more than one name differs only in letter "
       "case\n",
       true},
      {"a high byte is no letter",
       {"DESCRIPT.\xC9ON"},
       "Error open descript.ion: No such file or directory\n"},
      {"a shorter name is no variant",
       {"DESCRIPT"},
       "Error open descript.ion: No such file or directory\n"},
  };
  for (const NoListRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (windows_tool() && row.posix_only) continue;
    clear_folder(".");
    ASSERT_TRUE(write_file("x.mp3", ""));
    for (const std::string& list : row.lists) {
      ASSERT_TRUE(write_file(list, "x.mp3 " + list + "\n"));
    }
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.out, banner());
    EXPECT_EQ(read_file("x.mp3"), "");
    EXPECT_EQ(result.exit_status, 1);
  }
}

struct Utf16Row {
  const char* name;
  std::string settings;   // "" for the standard settings
  const char* list_name;  // nullptr: no list at all
  std::string list;
  std::string entries{};
  unsigned count = 0;
  std::string title{};  // x.mp3's record then has this title
};

// Notepad's "Unicode" and Total Commander's lists of letters beyond the ANSI
// code page are UTF-16 with a mark: they are read as the same text in UTF-8
// with a mark (so the names are UTF-8, and so are the titles). FF and FE
// later in a file, or one of them alone, are text as ever.
TEST_F(RealListsE2eTest, InputsInUtf16AreRead) {
  const std::string settings = read_file("wyvo.cfg");
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string zhe = "\xD0\x96";
  const std::string long_title = "a" + repeat(150, zhe);
  const std::string rest_piece = "\x96" + repeat(26, zhe);
  const Utf16Row rows[] = {
      {"list, little-endian, CR LF, Cyrillic", "", "descript.ion",
       utf16_with_mark("x.mp3 " + repeat(16, zhe) + "\r\n"), "x.mp3\n", 1,
       repeat(15, zhe)},
      {"list, big-endian", "", "descript.ion",
       utf16_with_mark("x.mp3 T\n", true), "x.mp3\n", 1, "T"},
      {"list named in other case, Total Commander's multi-line mark", "",
       "Descript.ion", utf16_with_mark("x.mp3 One\\nTwo\x04\xC3\x82\r\n"),
       "x.mp3\n", 1, "One"},
      {"list with an unpaired surrogate", "", "descript.ion",
       "\xFF\xFE" + utf16_with_mark("x.mp3 a").substr(2) +
           std::string("\x00\xD8"
                       "b\0\n\0",
                       6),
       "x.mp3\n", 1, "a" + replacement + "b"},
      {"list with an odd last byte", "", "descript.ion",
       utf16_with_mark("x.mp3 a").substr(0) + "b", "x.mp3\n", 1,
       "a" + replacement},
      // Its first piece ends inside a letter, the rest is a line of its own.
      {"list line longer than 254 bytes in UTF-8", "", "descript.ion",
       utf16_with_mark("x.mp3 " + long_title + "\n"),
       "x.mp3\n" + rest_piece + "\nSkip file " + rest_piece + " (not Mp3)\n", 1,
       long_title.substr(0, 29)},
      {"list of the mark alone", "", "descript.ion", "\xFF\xFE", "", 0},
      {"list, an empty line, then a zero byte", "", "descript.ion",
       std::string("\n\0x.mp3 T\n", 10), "", 0},
      {"FF FE later in the list", "", "descript.ion", "x.mp3 \xFF\xFE\n",
       "x.mp3\n", 1, "\xFF\xFE"},
      {"FF FE as the list's bytes 1 and 2", "", "descript.ion", "x\xFF\xFE y\n",
       "x\xFF\xFE\nSkip file x\xFF\xFE (not Mp3)\n", 0},
      {"FF alone first in the list", "", "descript.ion", "\xFF\n",
       "\xFF\nSkip file \xFF (not Mp3)\n", 0},
      {"FE alone first in the settings", "\xFE\n" + settings.substr(4),
       "descript.ion", "", "", 0},
  };
  const std::string old = bytes_with_marker_at(300, 172, "TAG");
  for (const Utf16Row& row : rows) {
    SCOPED_TRACE(row.name);
    make_inputs(row.settings.empty() ? settings : row.settings, row.list_name,
                row.list, old);
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, report(row.entries, row.count));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(
        read_file("x.mp3"),
        row.count == 0 ? old : old.substr(0, 172) + standard_record(row.title));
  }
}

struct RefusedRow {
  const char* name;
  std::string settings;   // "" for the standard settings
  const char* list_name;  // nullptr: no list at all
  std::string list;
  std::string err;
};

// UTF-32, and UTF-16 or UTF-32 without a byte order mark (told by the zero
// bytes of the first four), are refused before anything is written and, for
// the settings, before the list is opened.
TEST_F(RealListsE2eTest, InputsInUtf32OrWithoutAMarkAreRefused) {
  const std::string settings = read_file("wyvo.cfg");
  const std::string utf32 =
      ": text in UTF-32 (save it as ANSI, UTF-8 or UTF-16)\n";
  const std::string without_mark =
      ": text in UTF-16 or UTF-32 without a byte order mark (save it as ANSI, "
      "UTF-8 or UTF-16)\n";
  const RefusedRow rows[] = {
      {"settings, UTF-32", std::string("\xFF\xFE\0\0", 4) + "TAG\n", nullptr,
       "", "Error open wyvo.cfg" + utf32},
      {"list, UTF-32", "", "descript.ion",
       std::string("\xFF\xFE\0\0x\0\0\0", 8),
       "Error open descript.ion" + utf32},
      // Without a mark, the zero bytes of its first four tell wide text.
      {"settings, UTF-16 LE without a mark",
       utf16_with_mark(settings).substr(2), "descript.ion", "x.mp3 T\n",
       "Error open wyvo.cfg" + without_mark},
      {"settings, UTF-16 BE without a mark",
       utf16_with_mark(settings, true).substr(2), "descript.ion", "x.mp3 T\n",
       "Error open wyvo.cfg" + without_mark},
      {"settings, UTF-32 BE with its mark",
       std::string("\0\0\xFE\xFF\0\0\0T", 8), "descript.ion", "x.mp3 T\n",
       "Error open wyvo.cfg" + utf32},
      {"settings, UTF-32 LE without a mark",
       std::string("T\0\0\0A\0\0\0G\0\0\0", 12), "descript.ion", "x.mp3 T\n",
       "Error open wyvo.cfg" + without_mark},
      {"list, UTF-16 LE without a mark", "", "descript.ion",
       utf16_with_mark("x.mp3 T\r\n").substr(2),
       "Error open descript.ion" + without_mark},
      {"list, UTF-16 BE without a mark", "", "descript.ion",
       utf16_with_mark("x.mp3 T\r\n", true).substr(2),
       "Error open descript.ion" + without_mark},
      {"list, UTF-32 BE with its mark", "", "descript.ion",
       std::string("\0\0\xFE\xFF\0\0\0x", 8),
       "Error open descript.ion" + utf32},
      {"list, UTF-32 LE without a mark", "", "descript.ion",
       std::string("x\0\0\0.\0\0\0", 8),
       "Error open descript.ion" + without_mark},
  };
  const std::string old = bytes_with_marker_at(300, 172, "TAG");
  for (const RefusedRow& row : rows) {
    SCOPED_TRACE(row.name);
    make_inputs(row.settings.empty() ? settings : row.settings, row.list_name,
                row.list, old);
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.out, banner());
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_file("x.mp3"), old);
  }
}

// Settings saved by Notepad as "Unicode": the echo and every record hold
// them in UTF-8, cut between letters.
TEST_F(RealListsE2eTest, SettingsInUtf16AreReadAsUtf8) {
  const std::string ya = "\xD0\xAF";
  const std::string artist = repeat(16, ya);  // 32 bytes: one letter too many
  ASSERT_TRUE(
      write_file("wyvo.cfg", utf16_with_mark("TAG\r\n\r\n" + artist +
                                             "\r\nLive\r\n1999\r\nDemo\r\n")));
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 T\n"));
  ASSERT_TRUE(write_file("x.mp3", ""));
  const RunResult result = run_tool();
  EXPECT_EQ(result.err, "");
  const std::string kept = repeat(15, ya);
  EXPECT_EQ(result.out, banner() + summary(kept, "Live", "1999", "Demo") +
                            "x.mp3\n" + total(1));
  EXPECT_EQ(read_file("x.mp3"), "TAG" + pad("T", 30) + pad(kept, 30) +
                                    pad("Live", 30) + "1999" + pad("Demo", 30) +
                                    "\xff");
}

struct CutRow {
  const char* name;
  std::string description;
  std::string title;  // padded to 30 by the test
};

// A title is cut at a character: in UTF-8 everywhere; in Shift-JIS under a
// Japanese Windows, whose ANSI code page (932) has characters of two bytes;
// elsewhere such bytes are cut at 30, as any 8-bit text is.
TEST_F(RealListsE2eTest, TitlesAreCutAtACharacter) {
  const std::string a = "\x82\xA0";  // Hiragana A in Shift-JIS
  const bool japanese = windows_tool() && wine_locale() == "ja";
  const CutRow rows[] = {
      {"UTF-8, a two-byte letter at the cut", std::string(29, 'x') + "\xC3\xA9",
       std::string(29, 'x')},
      {"Shift-JIS of 31 bytes", "a" + repeat(15, a),
       japanese ? "a" + repeat(14, a) : "a" + repeat(14, a) + "\x82"},
      {"Shift-JIS of exactly 30 bytes", repeat(15, a), repeat(15, a)},
      // 93 FA is one character, though FA may also begin one.
      {"Shift-JIS whose second byte can lead",
       repeat(28, "x") + "\x93\xFA"
                         "a",
       repeat(28, "x") + "\x93\xFA"},
  };
  for (const CutRow& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(write_file("x.mp3", ""));
    ASSERT_TRUE(write_file("descript.ion", "x.mp3 " + row.description + "\n"));
    const RunResult result = run_tool();
    EXPECT_EQ(result.out, report("x.mp3\n", 1));
    EXPECT_EQ(read_file("x.mp3"), standard_record(row.title));
  }
}

// An editor or a file manager may hold the list or the settings open for
// writing while the tool runs: both are read all the same.
TEST_F(RealListsE2eTest, WindowsInputsThatAnotherProgramWritesAreRead) {
  ASSERT_TRUE(windows_tool()) << "a test of wyvo.exe";
  ASSERT_TRUE(write_file("x.mp3", ""));
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Held\n"));
  std::FILE* list = hold_open_as_windows("descript.ion", true);
  ASSERT_NE(list, nullptr);
  std::FILE* settings = hold_open_as_windows("wyvo.cfg", true);
  ASSERT_NE(settings, nullptr);
  const RunResult result = run_tool();
  ::pclose(settings);
  ::pclose(list);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, report("x.mp3\n", 1));
  EXPECT_EQ(read_file("x.mp3"), standard_record("Held"));
}

TEST_F(RealListsE2eTest, SettingsNamedInOtherCaseAreRead) {
  std::filesystem::rename("wyvo.cfg", "WYVO.CFG");
  ASSERT_TRUE(write_file("descript.ion", ""));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("", 0));
  EXPECT_EQ(result.exit_status, 0);

  // The program copied beside the music is no settings file.
  std::filesystem::rename("WYVO.CFG", "wyvo");
  const RunResult shorter = run_tool();
  EXPECT_EQ(shorter.err, "Error open wyvo.cfg: No such file or directory\n");
  EXPECT_EQ(shorter.exit_status, 1);
}

// An exact name always wins, even a link that leads nowhere; and a folder
// that cannot be listed hides its names in other case.
TEST_F(RealListsE2eTest, PosixOtherCaseIsNotLookedForWhenItCannotApply) {
  if (const std::string why = unprivileged_skip_reason(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ASSERT_TRUE(write_file("Descript.ion", ""));
  ASSERT_EQ(::symlink("nowhere", "descript.ion"), 0);
  const RunResult dangling = run_tool();
  EXPECT_EQ(dangling.err,
            "Error open descript.ion: No such file or directory\n");

  std::filesystem::remove("descript.ion");
  ASSERT_EQ(::chmod("wyvo.cfg", 0644), 0);
  // Others (and the owner, when not root) may enter it but not list it.
  ASSERT_EQ(::chmod(".", 0311), 0);
  const RunResult unlisted = run_tool({.unprivileged = true});
  ASSERT_EQ(::chmod(".", 0755), 0);
  EXPECT_EQ(unlisted.err,
            "Error open descript.ion: No such file or directory\n");
  EXPECT_EQ(unlisted.exit_status, 1);
}

}  // namespace
}  // namespace wyvo::testing
