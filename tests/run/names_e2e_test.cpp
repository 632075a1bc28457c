// Names as each system takes them. On POSIX systems a listed name is bytes,
// whatever they are, and names the file of exactly those bytes. The Windows
// build follows Windows' own rules: a path, a drive or a stream is no name,
// a trailing blank is dropped, names are read in the ANSI code page and
// then in the OEM one, and a list that starts with a byte order mark holds
// UTF-8 names. Each row says what either build does.
#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class NamesE2eTest : public StandardSettingsTest {};

struct NameRow {
  const char* name;
  std::string listed;        // the name as the list gives it
  bool utf8_list;            // the list starts with a byte order mark
  std::string file;          // the file made before the run, on this system
  std::string file_windows;  // where the Windows build looks for it
  bool tagged;               // by the POSIX build
  bool tagged_on_windows;
};

TEST_F(NamesE2eTest, ListedNameReachesItsFileByTheSystemsRules) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.mp3";  // UTF-8
  const NameRow rows[] = {
      {"a backslash", "a\\b.mp3", false, "a\\b.mp3", "a\\b.mp3", true, false},
      {"a drive", "c:x.mp3", false, "c:x.mp3", "c:x.mp3", true, false},
      {"an NTFS stream", "x.mp3:hidden.mp3", false, "x.mp3:hidden.mp3",
       "x.mp3:hidden.mp3", true, false},
      {"a trailing blank", "t.mp3 ", false, "t.mp3", "t.mp3", false, true},
      {"a device name", "nul.mp3", false, "", "", false, false},
      {"the console's name", "con.mp3", false, "", "", false, false},
      // 0x82 is a low quote in Windows-1252 and e acute in code page 437.
      {"an OEM code page name", "caf\x82.mp3", false, "caf\x82.mp3",
       "caf\xC3\xA9.mp3", true, true},
      {"UTF-8 after a byte order mark", japanese, true, japanese, japanese,
       true, true},
      {"UTF-8 without a mark", japanese, false, japanese, japanese, true,
       true},
  };
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.name);
    clear_folder(".");
    const std::string file = windows_tool() ? row.file_windows : row.file;
    const bool tagged = windows_tool() ? row.tagged_on_windows : row.tagged;
    if (!file.empty()) {
      ASSERT_TRUE(write_file(file, "audio"));
    }
    ASSERT_TRUE(write_file(
        "descript.ion",
        (row.utf8_list ? "\xEF\xBB\xBF\"" : "\"") + row.listed + "\" Title\n"));
    const RunResult result = run_tool();
    EXPECT_EQ(
        result.out,
        report(row.listed + "\n" +
                   (tagged ? "" : "Skip file " + row.listed + " (not found)\n"),
               1));
    EXPECT_EQ(result.exit_status, 0);
    if (!file.empty()) {
      EXPECT_EQ(read_file(file),
                tagged ? "audio" + standard_record("Title") : "audio");
    }
  }
}

}  // namespace
}  // namespace wyvo::testing
