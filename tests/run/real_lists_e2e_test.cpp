// Lists as real file managers write them: a UTF-8 byte order mark first, and
// the names Descript.ion and DESCRIPT.ION.
#include <sys/stat.h>

#include <filesystem>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class RealListsE2eTest : public StandardSettingsTest {};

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
  std::string err;                 // "" for a run that reads the first list
};

// Names differ from descript.ion only in the case of ASCII letters: the one
// such name is read when the exact name is not there.
TEST_F(RealListsE2eTest, ListNamedInOtherCaseIsRead) {
  const OtherCaseRow rows[] = {
      {"Descript.ion", {"Descript.ion"}, ""},
      {"DESCRIPT.ION", {"DESCRIPT.ION"}, ""},
      {"exact name wins", {"descript.ion", "Descript.ion"}, ""},
      // A Windows folder cannot hold both; wine on Linux reads one of them.
      {"two variants (POSIX)",
       {"Descript.ion", "DESCRIPT.ION"},
       "Error open descript.ion: more than one name differs only in letter "
       "case\n"},
      {"a high byte is no letter",
       {"DESCRIPT.\xC9ON"},
       "Error open descript.ion: No such file or directory\n"},
  };
  for (const OtherCaseRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (windows_tool() && std::string_view(row.name).ends_with("(POSIX)")) {
      continue;
    }
    clear_folder(".");
    ASSERT_TRUE(write_file("x.mp3", ""));
    for (const std::string& list : row.lists) {
      ASSERT_TRUE(write_file(list, "x.mp3 " + list + "\n"));
    }
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, row.err);
    if (row.err.empty()) {
      EXPECT_EQ(result.out, report("x.mp3\n", 1));
      EXPECT_EQ(read_file("x.mp3"), standard_record(row.lists.front()));
      EXPECT_EQ(result.exit_status, 0);
    } else {
      EXPECT_EQ(result.out, banner());
      EXPECT_EQ(read_file("x.mp3"), "");
      EXPECT_EQ(result.exit_status, 1);
    }
  }
}

TEST_F(RealListsE2eTest, SettingsNamedInOtherCaseAreRead) {
  std::filesystem::rename("wyvo.cfg", "WYVO.CFG");
  ASSERT_TRUE(write_file("descript.ion", ""));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("", 0));
  EXPECT_EQ(result.exit_status, 0);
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
