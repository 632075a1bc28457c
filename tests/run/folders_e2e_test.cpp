// Album folders named on the command line: the banner once, then each
// folder's part as a run there prints it, under a line that names it. A
// folder that cannot be entered, or an input error in one, ends that part
// alone, and the exit status says so.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/tool_runner.h"
#include "support/windows_under_wine.h"

namespace wyvo::testing {
namespace {

class FoldersE2eTest : public ToolTest {
 protected:
  // An album folder `path` (with "." the test's own) whose settings name
  // `label` as the album and whose list names x.mp3, titled T`label`.
  static void make_album(const std::string& path, const std::string& label) {
    std::filesystem::create_directories(path);
    ASSERT_TRUE(write_file(path + "/wyvo.cfg",
                           "TAG\n\nBand\n" + label + "\n1999\nDemo\n"));
    ASSERT_TRUE(write_file(path + "/descript.ion", "x.mp3 T" + label + "\n"));
    ASSERT_TRUE(write_file(path + "/x.mp3", "audio"));
  }

  // What a run prints for the album `label` after its folder line.
  static std::string part(const std::string& label) {
    return summary("Band", label, "1999", "Demo") + "x.mp3\n" + total(1);
  }

  static std::string record(const std::string& label) {
    return "TAG" + pad("T" + label, 30) + pad("Band", 30) + pad(label, 30) +
           "1999" + pad("Demo", 30) + "\xFF";
  }
};

struct FolderRow {
  const char* name;
  std::vector<std::string> args;
  std::string out;  // after the banner
  std::string err;
  int exit_status;
  std::vector<std::string> tagged;  // the albums whose x.mp3 got a record
  bool posix_only = false;
};

// The test's own folder is an album too ("Here"), which only a run without
// folders, or one that names ".", tags.
TEST_F(FoldersE2eTest, EachNamedFolderIsDoneAsARunThereWouldDoIt) {
  const auto folder = [](const std::string& name, const std::string& label) {
    return "Folder " + name + "\n" + part(label);
  };
  const std::string none = "No such file or directory";
  const FolderRow rows[] = {
      {"no folder: the current one, as ever",
       {},
       part("Here"),
       "",
       0,
       {"Here"}},
      {"one folder", {"A"}, folder("A", "A"), "", 0, {"A"}},
      {"two folders in order",
       {"B", "A"},
       folder("B", "B") + "\n" + folder("A", "A"),
       "",
       0,
       {"A", "B"}},
      {"a missing name and a file, then a good folder",
       {"nothere", "x.mp3", "A"},
       folder("A", "A"),
       "Error open nothere: " + none + "\nError open x.mp3: Not a directory\n",
       1,
       {"A"}},
      {"no settings file, a settings line missing, then a good folder",
       {"N", "M", "A"},
       "Folder N\n\nFolder M\n\nError in file wyvo.cfg (Album field)\n\n" +
           folder("A", "A"),
       "Error open wyvo.cfg: " + none + "\n",
       1,
       {"A"}},
      {"names taken from the start folder",
       {"A/sub", "B"},
       folder("A/sub", "Sub") + "\n" + folder("B", "B"),
       "",
       0,
       {"Sub", "B"}},
      {"-- then a folder named -dash",
       {"--", "-dash"},
       folder("-dash", "Dash"),
       "",
       0,
       {"Dash"}},
      {"the current folder named", {"."}, folder(".", "Here"), "", 0, {"Here"}},
      {"an empty name", {""}, "", "Error open : " + none + "\n", 1, {}},
      // Tagged twice, so it ends with one record.
      {"the same folder twice",
       {"A", "A"},
       folder("A", "A") + "\n" + folder("A", "A"),
       "",
       0,
       {"A"}},
      {"a link to a folder",
       {"linked"},
       folder("linked", "A"),
       "",
       0,
       {"A"},
       true},
  };
  std::vector<std::string> left_out;
  for (const FolderRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.posix_only && windows_tool()) {
      left_out.emplace_back(row.name);
      continue;
    }
    clear_folder(".", {});
    make_album(".", "Here");
    make_album("A", "A");
    make_album("B", "B");
    make_album("A/sub", "Sub");
    make_album("-dash", "Dash");
    make_album("M", "M");
    ASSERT_TRUE(write_file("M/wyvo.cfg", "TAG\n\nBand\n"));
    std::filesystem::create_directory("N");
    ASSERT_TRUE(write_file("N/descript.ion", "x.mp3 N\n"));
    if (!windows_tool())
      std::filesystem::create_directory_symlink("A", "linked");
    const RunResult result = run_tool({.args = row.args});
    EXPECT_EQ(result.out, banner() + row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.exit_status, row.exit_status);
    const std::pair<const char*, const char*> albums[] = {
        {".", "Here"},    {"A", "A"},        {"B", "B"},
        {"A/sub", "Sub"}, {"-dash", "Dash"}, {"M", "M"}};
    for (const auto& [path, label] : albums) {
      const bool tagged = std::find(row.tagged.begin(), row.tagged.end(),
                                    label) != row.tagged.end();
      EXPECT_EQ(read_file(std::string(path) + "/x.mp3"),
                tagged ? "audio" + record(label) : "audio")
          << path;
    }
  }
  if (!left_out.empty()) {
    std::cout << "rows for links that wine does not make, left out:\n";
    for (const std::string& name : left_out) std::cout << "  " << name << "\n";
  }
}

// A link whose way comes back through ".." to the folder it starts in is
// checked against that folder: in each named folder its own.
TEST_F(FoldersE2eTest, PosixLinksBackToEachNamedFolderAreFollowed) {
  if (windows_tool()) GTEST_SKIP() << "a test of the POSIX link rule";
  for (const char* album : {"A", "B"}) {
    make_album(album, album);
    std::filesystem::create_directory(std::string(album) + "/in");
    ASSERT_TRUE(write_file(std::string(album) + "/descript.ion",
                           "l.mp3 T" + std::string(album) + "\n"));
    ASSERT_EQ(::symlink("in/../x.mp3", (std::string(album) + "/l.mp3").c_str()),
              0);
  }
  const RunResult result = run_tool({.args = {"A", "B"}});
  const auto linked_part = [](const std::string& label) {
    return "Folder " + label + "\n" + summary("Band", label, "1999", "Demo") +
           "l.mp3\n" + total(1);
  };
  EXPECT_EQ(result.out, banner() + linked_part("A") + "\n" + linked_part("B"));
  EXPECT_EQ(read_file("A/x.mp3"), "audio" + record("A"));
  EXPECT_EQ(read_file("B/x.mp3"), "audio" + record("B"));
}

// Inside each folder the rules of a run there hold: the folder and below
// is that folder, so a listed link from one named folder into another is
// not followed.
TEST_F(FoldersE2eTest, PosixLinkIntoAnotherNamedFolderIsNotFound) {
  if (windows_tool()) GTEST_SKIP() << "a test of the POSIX link rule";
  make_album("A", "A");
  make_album("B", "B");
  ASSERT_TRUE(write_file("A/descript.ion", "l.mp3 Linked\n"));
  ASSERT_EQ(::symlink("../B/x.mp3", "A/l.mp3"), 0);
  const RunResult result = run_tool({.args = {"A", "B"}});
  EXPECT_EQ(result.out, banner() + "Folder A\n" +
                            summary("Band", "A", "1999", "Demo") +
                            "l.mp3\nSkip file l.mp3 (not found)\n" + total(1) +
                            "\nFolder B\n" + part("B"));
  EXPECT_EQ(read_file("B/x.mp3"), "audio" + record("B"));
}

// A folder the user may not search: "Permission denied", and the next one
// is done.
TEST_F(FoldersE2eTest, PosixFolderWithoutSearchRightIsReported) {
  if (windows_tool()) GTEST_SKIP() << "a test of POSIX permissions";
  const std::string why_not = unprivileged_skip_reason();
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  make_album("A", "A");
  make_album("Shut", "Shut");
  // What uid 65534 needs: the test's folder, A and its files.
  for (const char* path : {".", "A"}) ASSERT_EQ(::chmod(path, 0777), 0);
  for (const char* path : {"A/wyvo.cfg", "A/descript.ion", "A/x.mp3"}) {
    ASSERT_EQ(::chmod(path, 0666), 0);
  }
  ASSERT_EQ(::chmod("Shut", 0700), 0);
  const RunResult result =
      run_tool({.args = {"Shut", "A"}, .unprivileged = true});
  EXPECT_EQ(result.out, banner() + "Folder A\n" + part("A"));
  EXPECT_EQ(result.err, "Error open Shut: Permission denied\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(read_file("Shut/x.mp3"), "audio");
}

// Notepad saves wyvo.cfg as wyvo.cfg.txt, and Explorer hides the ending: a
// second line names the file the folder holds.
// The name of this file system's `path` as the tool under test takes it:
// for wyvo.exe, wine's drive Z: holds the root.
std::string as_tool_names(std::string path) {
  if (!windows_tool()) return path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// A drop onto wyvo.exe, or Send To, starts it in some other folder (C:\, the
// dropped folder's parent, ...) with the album's full path as its argument:
// the album is done wherever the run starts, and the folder it started in is
// left alone.
TEST_F(FoldersE2eTest, AlbumNamedByItsFullPathIsDoneWhereverTheRunStarts) {
  const char* prefix = std::getenv("WINEPREFIX");
  const std::string root = windows_tool() && prefix != nullptr
                               ? std::string(prefix) + "/drive_c"
                               : "/";
  const std::string cyrillic =
      "\xD0\x90\xD0\xBB\xD1\x8C\xD0\xB1\xD0\xBE\xD0\xBC";
  const struct {
    const char* name;
    std::string start_in;
    std::string album;  // in the test's folder, as this file system names it
    // The folder line's name, as the report shows it redirected: wyvo.exe
    // writes the ANSI code page (1252 here), a letter outside it as '?'.
    std::string shown_windows;
  } rows[] = {
      {"started in the root (C:\\ for wyvo.exe)", root, "A", ""},
      {"started in the album's parent", dir_, "A", ""},
      {"a Cyrillic name, from the parent", dir_, cyrillic, "??????"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    clear_folder(".", {});
    make_album(".", "Here");
    make_album(row.album, "A");
    const std::string argument = as_tool_names(dir_ + "/" + row.album);
    std::string shown = argument;
    if (windows_tool() && !row.shown_windows.empty()) {
      shown.replace(shown.size() - row.album.size(), row.album.size(),
                    row.shown_windows);
    }
    const RunResult result =
        run_tool({.args = {argument}, .start_in = row.start_in});
    EXPECT_EQ(result.out, banner() + "Folder " + shown + "\n" + part("A"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_file(row.album + "/x.mp3"), "audio" + record("A"));
    EXPECT_EQ(read_file("x.mp3"), "audio");
  }
}

// In cmd, `wyvo D:\Music\*` names every album there: wyvo.exe expands the
// wildcards as Windows console programs do (a POSIX shell does it before).
TEST_F(FoldersE2eTest, WindowsWildcardsNameEveryAlbumThere) {
  if (!windows_tool()) GTEST_SKIP() << "a POSIX shell expands wildcards";
  const std::vector<std::string> albums = {"A1", "A2", "A3"};
  for (const std::string& album : albums) make_album("Music/" + album, album);
  const std::string full = as_tool_names(dir_ + "/Music") + "\\";
  const struct {
    std::string argument;
    std::string prefix;  // of each folder it names
  } rows[] = {{"Music\\*", "Music\\"}, {full + "A*", full}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.argument);
    for (const std::string& album : albums) {
      ASSERT_TRUE(write_file("Music/" + album + "/x.mp3", "audio"));
    }
    const RunResult result = run_tool({.args = {row.argument}});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
    // Each album's part once, in the order the folder lists them.
    std::size_t parts_size = 0;
    for (const std::string& album : albums) {
      const std::string own =
          "Folder " + row.prefix + album + "\n" + part(album);
      EXPECT_NE(result.out.find(own), std::string::npos) << result.out;
      parts_size += own.size();
      EXPECT_EQ(read_file("Music/" + album + "/x.mp3"),
                "audio" + record(album));
    }
    EXPECT_EQ(result.out.size(), banner().size() + parts_size + 2);
  }
}

TEST_F(FoldersE2eTest, InputSavedWithTxtAfterItsNameIsNamed) {
  const struct {
    const char* name;
    const char* saved_as;
    const char* err;
  } rows[] = {
      {"settings", "wyvo.cfg.txt",
       "Error open wyvo.cfg: No such file or directory\n"
       "wyvo: there is a file wyvo.cfg.txt here: rename it wyvo.cfg\n"},
      {"list, in other case", "Descript.ion.TXT",
       "Error open descript.ion: No such file or directory\n"
       "wyvo: there is a file Descript.ion.TXT here: rename it descript.ion\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    clear_folder(".", {});
    make_album(".", "Here");
    const std::string input =
        std::string(row.name) == "settings" ? "wyvo.cfg" : "descript.ion";
    std::filesystem::rename(input, row.saved_as);
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_file("x.mp3"), "audio");
  }
}

}  // namespace
}  // namespace wyvo::testing
