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
#include "support/windows_under_wine.h"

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
  bool tagged;  // by the POSIX build
  bool tagged_on_windows;
  const char* locale = "";  // under wine: "" every locale, else just this one
  // Under wine, in place of `file`: a file on the Linux side, such as a/b.mp3.
  std::string linux_file{};
};

TEST_F(NamesE2eTest, ListedNameReachesItsFileByTheSystemsRules) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.mp3";  // UTF-8
  const NameRow rows[] = {
      {.name = "a backslash",
       .listed = "a\\b.mp3",
       .utf8_list = false,
       .file = "a\\b.mp3",
       .made_in = nullptr,
       .tagged = true,
       .tagged_on_windows = false,
       .locale = "",
       .linux_file = "a/b.mp3"},
      {.name = "a drive",
       .listed = "c:x.mp3",
       .utf8_list = false,
       .file = "c:x.mp3",
       .made_in = nullptr,
       .tagged = true,
       .tagged_on_windows = false,
       .locale = "",
       .linux_file = "c:x.mp3"},
      {.name = "an NTFS stream",
       .listed = "x.mp3:hidden.mp3",
       .utf8_list = false,
       .file = "x.mp3:hidden.mp3",
       .made_in = nullptr,
       .tagged = true,
       .tagged_on_windows = false,
       .locale = "",
       .linux_file = "x.mp3:hidden.mp3"},
      {.name = "a trailing blank",
       .listed = "t.mp3 ",
       .utf8_list = false,
       .file = "t.mp3",
       .made_in = "acp",
       .tagged = false,
       .tagged_on_windows = true},
      {.name = "a device name",
       .listed = "nul.mp3",
       .utf8_list = false,
       .file = "",
       .made_in = nullptr,
       .tagged = false,
       .tagged_on_windows = false},
      {.name = "the console's name",
       .listed = "con.mp3",
       .utf8_list = false,
       .file = "",
       .made_in = nullptr,
       .tagged = false,
       .tagged_on_windows = false},
      {.name = "UTF-8 after a byte order mark",
       .listed = japanese,
       .utf8_list = true,
       .file = japanese,
       .made_in = "utf8",
       .tagged = true,
       .tagged_on_windows = true},
      {.name = "UTF-8 without a mark",
       .listed = japanese,
       .utf8_list = false,
       .file = japanese,
       .made_in = "utf8",
       .tagged = true,
       .tagged_on_windows = true},
      // 0x82 is a low quote in Windows-1252 and e acute in code page 437.
      {.name = "an OEM code page name",
       .listed = "caf\x82.mp3",
       .utf8_list = false,
       .file = "caf\x82.mp3",
       .made_in = "oem",
       .tagged = true,
       .tagged_on_windows = true,
       .locale = "en"},
      {.name = "an ANSI name",
       .listed = "caf\xE9.mp3",
       .utf8_list = false,
       .file = "caf\xE9.mp3",
       .made_in = "acp",
       .tagged = true,
       .tagged_on_windows = true,
       .locale = "en"},
      // Russian: ANSI 1251 (Total Commander), OEM 866 (Far Manager).
      {.name = "a CP1251 name",
       .listed = "\xEF\xE5\xF1\xED\xFF.mp3",
       .utf8_list = false,
       .file = "\xEF\xE5\xF1\xED\xFF.mp3",
       .made_in = "acp",
       .tagged = true,
       .tagged_on_windows = true,
       .locale = "ru"},
      {.name = "a CP866 name, by the OEM code page",
       .listed = "\xAF\xA5\xE1\xAD\xEF.mp3",
       .utf8_list = false,
       .file = "\xAF\xA5\xE1\xAD\xEF.mp3",
       .made_in = "oem",
       .tagged = true,
       .tagged_on_windows = true,
       .locale = "ru"},
      // Japanese: Shift-JIS, where 0x5C is the second byte of many letters.
      {.name = "Shift-JIS with a 0x5C second byte",
       .listed = "\x83\x5C\x83\x93\x83\x4F.mp3",
       .utf8_list = false,
       .file = "\x83\x5C\x83\x93\x83\x4F.mp3",
       .made_in = "acp",
       .tagged = true,
       .tagged_on_windows = true,
       .locale = "ja"},
      {.name = "Shift-JIS, two letters",
       .listed = "\x95\x5C\x8E\x86.mp3",
       .utf8_list = false,
       .file = "\x95\x5C\x8E\x86.mp3",
       .made_in = "acp",
       .tagged = true,
       .tagged_on_windows = true,
       .locale = "ja"},
      {.name = "Shift-JIS, one letter",
       .listed = "\x94\x5C.mp3",
       .utf8_list = false,
       .file = "\x94\x5C.mp3",
       .made_in = "acp",
       .tagged = true,
       .tagged_on_windows = true,
       .locale = "ja"},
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

// A list in UTF-16 (Total Commander's, for letters beyond the ANSI code
// page) names files of any letters: its names are read as UTF-8.
TEST_F(NamesE2eTest, Utf16ListReachesFilesOfAnyLetters) {
  const std::string cyrillic = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mp3";
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.mp3";
  for (const std::string& name : {cyrillic, japanese}) {
    ASSERT_TRUE(make_file_as_the_system_does(name, "utf8", "audio"));
  }
  ASSERT_TRUE(write_file("descript.ion",
                         utf16_with_mark("\"" + cyrillic + "\" One\r\n\"" +
                                         japanese + "\" Two\r\n")));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report(cyrillic + "\n" + japanese + "\n", 2));
  EXPECT_EQ(read_file(name_on_disk(cyrillic, true)),
            "audio" + standard_record("One"));
  EXPECT_EQ(read_file(name_on_disk(japanese, true)),
            "audio" + standard_record("Two"));
}

// On the console a name of a Far Manager list (OEM, 866 in Russian) that
// reaches no file is shown in OEM once an OEM name of the list reached its
// file; an ASCII name, which reaches its file in any code page, tells
// nothing, and before that the name shows in ANSI.
TEST_F(NamesE2eTest, WindowsFarListsNamesShowInOemOnceOneReachedItsFile) {
  ASSERT_TRUE(windows_tool()) << "a test of wyvo.exe";
  if (wine_locale() != "ru") {
    GTEST_SKIP() << "a row of the Russian pass (ANSI 1251, OEM 866)";
  }
  const std::string kino = "01 \x8A\xA8\xAD\xAE.mp3";        // in CP866
  const std::string pesnya = "02 \x8F\xA5\xE1\xAD\xEF.mp3";  // reaches none
  ASSERT_TRUE(make_file_as_the_system_does(kino, "oem", "audio"));
  ASSERT_TRUE(write_file("05-plain.mp3", "audio"));
  const std::string in_oem = "Skip file 02 \u041F\u0435\u0441\u043D\u044F.mp3";
  const std::string in_ansi = "Skip file 02 \u040F\u0490\u0431\u00AD\u043F.mp3";
  const struct {
    const char* name;
    std::string list;
    const std::string& shown;
  } rows[] = {
      {"an OEM name reached its file first",
       "\"" + kino + "\" K\n05-plain.mp3 P\n\"" + pesnya + "\" S\n", in_oem},
      {"the missing name first", "\"" + pesnya + "\" S\n05-plain.mp3 P\n",
       in_ansi},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(write_file("descript.ion", row.list));
    const RunResult result = run_tool({.stdout_to = StdoutTo::Terminal});
    const std::string shown = without_cursor_controls(result.out);
    EXPECT_NE(shown.find(row.shown), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace wyvo::testing
