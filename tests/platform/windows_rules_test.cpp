/*
 * Checks two Windows decisions from tables of plain values, so no row needs a real folder or
 * console window. The first compares a folder's path with a file's path and tells whether the file
 * lies within, within but for case, or outside, and how much of the file's path names the folder.
 * The second takes a description of the console at the end of a run and tells whether to wait for
 * Enter. The tables share no state, and their rows can stand in any order.
 */
#include "platform/windows_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace wyvo::testing {
namespace {

// One pair of paths with the expected answer. An Outside row leaves folder_units at 0, and the
// test does not compare it.
struct PathRow {
  const wchar_t* folder;
  const wchar_t* file;
  platform::FileLies lies;
  std::size_t folder_units = 0;  // of `file`, where it does not lie Outside
};

// A shared beginning is not enough: after the folder's part a backslash and a name must follow, so
// Albumx and the folder itself are Outside. Spellings with and without the long-path prefix match
// each other, but the count is taken in the file's own spelling: C:\Music\Album is 14 units, and
// 18 when the file's path carries the four-unit prefix. The backslash after the folder is not
// counted, which gives 2 for a drive's root. Case is ignored beyond ASCII too, as the A umlaut row
// shows.
TEST(WindowsRulesTest, FileLiesWithinTheFolderOrNot) {
  using enum platform::FileLies;
  const PathRow rows[] = {
      {L"C:\\Music\\Album", L"C:\\Music\\Album\\x.mp3", Within, 14},
      {L"C:\\Music\\Album", L"C:\\Music\\Album\\disc2\\x.mp3", Within, 14},
      {L"C:\\Music\\Album", L"C:\\Music\\Albumx\\x.mp3", Outside},
      {L"C:\\Music\\Album", L"C:\\Music\\x.mp3", Outside},
      {L"C:\\Music\\Album", L"C:\\Music\\Album", Outside},
      {L"C:\\Music\\Album", L"C:\\Music\\Album\\", Outside},
      {L"C:\\Music\\Album", L"D:\\Music\\Album\\x.mp3", Outside},
      // A sibling of the same length differs in its last letter.
      {L"C:\\Music\\Disc1", L"C:\\Music\\Disc2\\x.mp3", Outside},
      // Names that differ in case alone may be two folders: the IDs decide.
      {L"C:\\Music\\Album", L"c:\\music\\ALBUM\\x.mp3", WithinButForCase, 14},
      {L"C:\\Music\\\x00C4lbum", L"C:\\Music\\\x00E4LBUM\\x.mp3",
       WithinButForCase, 14},
      {L"C:\\Music\\Album\\", L"C:\\Music\\Album\\x.mp3", Within, 14},
      {L"C:\\", L"C:\\x.mp3", Within, 2},
      {L"\\\\?\\C:\\Music\\Album", L"C:\\Music\\Album\\x.mp3", Within, 14},
      {L"C:\\Music\\Album", L"\\\\?\\C:\\Music\\Album\\x.mp3", Within, 18},
      {L"\\\\?\\UNC\\nas\\music\\Album",
       L"\\\\?\\UNC\\nas\\music\\Album\\x.mp3", Within, 23},
      {L"\\\\nas\\music\\Album", L"\\\\?\\UNC\\nas\\music\\Album\\x.mp3",
       Within, 23},
      {L"\\\\?\\UNC\\nas\\music\\Album", L"\\\\nas\\music\\Albumx\\x.mp3",
       Outside},
      // A server named like a drive is no drive.
      {L"\\\\?\\UNC\\C:\\Music", L"C:\\Music\\x.mp3", Outside},
      // The system's names of open files.
      {L"\\Device\\HarddiskVolume3\\Music\\Album",
       L"\\Device\\HarddiskVolume3\\music\\album\\x.mp3", WithinButForCase, 35},
      {L"\\Device\\HarddiskVolume3\\Music\\Album",
       L"\\Device\\HarddiskVolume5\\Music\\Album\\x.mp3", Outside},
      {L"\\??\\Z:\\tmp\\album", L"\\??\\Z:\\tmp\\album\\x.mp3", Within, 16},
      {L"\\??\\Z:\\tmp\\album", L"\\??\\Z:\\tmp\\ALBUM\\x.mp3",
       WithinButForCase, 16},
      {L"\\??\\Z:\\tmp\\album", L"\\??\\Z:\\tmp\\other\\x.mp3", Outside},
      {L"", L"C:\\Music\\Album\\x.mp3", Outside},
      {L"C:\\Music\\Album", L"", Outside},
  };
  for (const PathRow& row : rows) {
    // No row expects 99, so a call that reports a file within the folder but leaves the count
    // unset fails the comparison below.
    std::size_t folder_units = 99;
    EXPECT_EQ(platform::where_file_lies(row.folder, row.file, folder_units),
              row.lies)
        << std::wstring(row.folder).size();
    if (row.lies != platform::FileLies::Outside) {
      EXPECT_EQ(folder_units, row.folder_units)
          << std::wstring(row.file).size();
    }
  }
}

struct WaitRow {
  const char* name;
  platform::ConsoleAtEnd console;
  bool waits;
};

// The console waits for Enter only when it is the tool's alone, its input
// and output are the console, and its window can be seen.
TEST(WindowsRulesTest, ConsoleWaitsOnlyInAWindowSomeoneSees) {
  using enum platform::ConsoleWindow;
  // The first row is the only one that waits. The next six each change a single value of it, so a
  // failure points at the condition that was lost; the last changes both input and output. A
  // process count of 1 means that the tool has the console to itself, while a command prompt's
  // console has 2.
  const WaitRow rows[] = {
      {.name = "started from Explorer",
       .console = {.processes = 1,
                   .input_is_console = true,
                   .output_is_console = true,
                   .window = Visible},
       .waits = true},
      {.name = "a hidden window",
       .console = {.processes = 1,
                   .input_is_console = true,
                   .output_is_console = true,
                   .window = Hidden},
       .waits = false},
      {.name = "a minimised window (start /min)",
       .console = {.processes = 1,
                   .input_is_console = true,
                   .output_is_console = true,
                   .window = Minimised},
       .waits = false},
      {.name = "no window",
       .console = {.processes = 1,
                   .input_is_console = true,
                   .output_is_console = true,
                   .window = None},
       .waits = false},
      {.name = "a command prompt's console",
       .console = {.processes = 2,
                   .input_is_console = true,
                   .output_is_console = true,
                   .window = Visible},
       .waits = false},
      {.name = "input from a file",
       .console = {.processes = 1,
                   .input_is_console = false,
                   .output_is_console = true,
                   .window = Visible},
       .waits = false},
      {.name = "the report to a file",
       .console = {.processes = 1,
                   .input_is_console = true,
                   .output_is_console = false,
                   .window = Visible},
       .waits = false},
      {.name = "nothing a console",
       .console = {.processes = 1,
                   .input_is_console = false,
                   .output_is_console = false,
                   .window = Visible},
       .waits = false},
  };
  for (const WaitRow& row : rows) {
    EXPECT_EQ(platform::waits_for_enter(row.console), row.waits) << row.name;
  }
}

}  // namespace
}  // namespace wyvo::testing
