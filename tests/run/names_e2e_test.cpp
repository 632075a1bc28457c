// Names as each system takes them. On POSIX systems a listed name is bytes,
// whatever they are, and names the file of exactly those bytes. The Windows
// build follows Windows' own rules: a path, a drive or a stream is no name,
// a trailing blank is dropped, names are read in the ANSI code page, then in
// the OEM one, then as UTF-8, and a list that starts with a byte order mark
// holds UTF-8 names. Each row says what either build does; under wine the
// rows of a code page run in a locale that has it (WYVO_WINE_LOCALE), the
// others in every locale.
#include <filesystem>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class NamesE2eTest : public StandardSettingsTest {};

struct NameRow {
  const char* name;
  std::string listed;  // the name as the list gives it
  bool utf8_list;      // the list starts with a byte order mark
  // The file made before the run: its name's bytes, which Windows reads in
  // the code page `made_in` ("acp", "oem", "utf8"); nullptr for none.
  std::string file;
  const char* made_in;
  bool tagged;             // by the POSIX build
  bool tagged_on_windows;
  const char* locale = "";  // under wine: "" every locale, else just this one
  // Under wine, in place of `file`: a file on the Linux side, such as a/b.mp3.
  std::string linux_file{};
};

TEST_F(NamesE2eTest, ListedNameReachesItsFileByTheSystemsRules) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.mp3";  // UTF-8
  const NameRow rows[] = {
      {"a backslash", "a\\b.mp3", false, "a\\b.mp3", nullptr, true, false, "",
       "a/b.mp3"},
      {"a drive", "c:x.mp3", false, "c:x.mp3", nullptr, true, false, "",
       "c:x.mp3"},
      {"an NTFS stream", "x.mp3:hidden.mp3", false, "x.mp3:hidden.mp3",
       nullptr, true, false, "", "x.mp3:hidden.mp3"},
      {"a trailing blank", "t.mp3 ", false, "t.mp3", "acp", false, true},
      {"a device name", "nul.mp3", false, "", nullptr, false, false},
      {"the console's name", "con.mp3", false, "", nullptr, false, false},
      {"UTF-8 after a byte order mark", japanese, true, japanese, "utf8",
       true, true},
      {"UTF-8 without a mark", japanese, false, japanese, "utf8", true, true},
      // 0x82 is a low quote in Windows-1252 and e acute in code page 437.
      {"an OEM code page name", "caf\x82.mp3", false, "caf\x82.mp3", "oem",
       true, true, "en"},
      {"an ANSI name", "caf\xE9.mp3", false, "caf\xE9.mp3", "acp", true, true,
       "en"},
      // Russian: ANSI 1251 (Total Commander), OEM 866 (Far Manager).
      {"a CP1251 name", "\xEF\xE5\xF1\xED\xFF.mp3", false,
       "\xEF\xE5\xF1\xED\xFF.mp3", "acp", true, true, "ru"},
      {"a CP866 name, by the OEM code page", "\xAF\xA5\xE1\xAD\xEF.mp3",
       false, "\xAF\xA5\xE1\xAD\xEF.mp3", "oem", true, true, "ru"},
      // Japanese: Shift-JIS, where 0x5C is the second byte of many letters.
      {"Shift-JIS with a 0x5C second byte", "\x83\x5C\x83\x93\x83\x4F.mp3",
       false, "\x83\x5C\x83\x93\x83\x4F.mp3", "acp", true, true, "ja"},
      {"Shift-JIS, two letters", "\x95\x5C\x8E\x86.mp3", false,
       "\x95\x5C\x8E\x86.mp3", "acp", true, true, "ja"},
      {"Shift-JIS, one letter", "\x94\x5C.mp3", false, "\x94\x5C.mp3", "acp",
       true, true, "ja"},
  };
  const std::string locale = wine_locale().empty() ? "en" : wine_locale();
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (windows_tool() && *row.locale != '\0' && row.locale != locale) {
      continue;
    }
    clear_folder(".");
    const bool tagged = windows_tool() ? row.tagged_on_windows : row.tagged;
    std::string file = row.file;
    if (windows_tool() && !row.linux_file.empty()) {
      file = row.linux_file;
      std::filesystem::create_directories(
          std::filesystem::path(file).parent_path().empty()
              ? "."
              : std::filesystem::path(file).parent_path());
      ASSERT_TRUE(write_file(file, "audio"));
    } else if (!file.empty()) {
      ASSERT_TRUE(make_file_as_the_system_does(file, row.made_in, "audio"));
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
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // What the tool wrote, wherever the name led: one file, with or without
    // the record.
    std::vector<std::string> contents;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name != "wyvo.cfg" &&
          name != "descript.ion") {
        contents.push_back(read_file(entry.path().string()));
      }
    }
    if (file.empty()) {
      EXPECT_TRUE(contents.empty());
    } else {
      EXPECT_EQ(contents,
                std::vector<std::string>{
                    tagged ? "audio" + standard_record("Title") : "audio"});
    }
  }
}

}  // namespace
}  // namespace wyvo::testing
