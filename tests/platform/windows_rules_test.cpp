#include "platform/windows_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace wyvo::testing {
namespace {

struct PathRow {
  const wchar_t* folder;
  const wchar_t* file;
  bool within;
};

TEST(WindowsRulesTest, FileLiesWithinTheFolderOrNot) {
  const PathRow rows[] = {
      {L"C:\\Music\\Album", L"C:\\Music\\Album\\x.mp3", true},
      {L"C:\\Music\\Album", L"C:\\Music\\Album\\disc2\\x.mp3", true},
      {L"C:\\Music\\Album", L"C:\\Music\\Albumx\\x.mp3", false},
      {L"C:\\Music\\Album", L"C:\\Music\\x.mp3", false},
      {L"C:\\Music\\Album", L"C:\\Music\\Album", false},
      {L"C:\\Music\\Album", L"C:\\Music\\Album\\", false},
      {L"C:\\Music\\Album", L"D:\\Music\\Album\\x.mp3", false},
      {L"C:\\Music\\Album", L"c:\\music\\ALBUM\\x.mp3", true},
      {L"C:\\Music\\\x00C4lbum", L"C:\\Music\\\x00E4LBUM\\x.mp3", true},
      {L"C:\\Music\\Album\\", L"C:\\Music\\Album\\x.mp3", true},
      {L"C:\\", L"C:\\x.mp3", true},
      {L"\\\\?\\C:\\Music\\Album", L"C:\\Music\\Album\\x.mp3", true},
      {L"C:\\Music\\Album", L"\\\\?\\C:\\Music\\Album\\x.mp3", true},
      {L"\\\\?\\UNC\\nas\\music\\Album",
       L"\\\\?\\UNC\\nas\\music\\Album\\x.mp3", true},
      {L"\\\\nas\\music\\Album", L"\\\\?\\UNC\\nas\\music\\Album\\x.mp3", true},
      {L"\\\\?\\UNC\\nas\\music\\Album", L"\\\\nas\\music\\Albumx\\x.mp3",
       false},
      // A server named like a drive is no drive.
      {L"\\\\?\\UNC\\C:\\Music", L"C:\\Music\\x.mp3", false},
      // The system's names of open files.
      {L"\\Device\\HarddiskVolume3\\Music\\Album",
       L"\\Device\\HarddiskVolume3\\music\\album\\x.mp3", true},
      {L"\\Device\\HarddiskVolume3\\Music\\Album",
       L"\\Device\\HarddiskVolume5\\Music\\Album\\x.mp3", false},
      {L"\\??\\Z:\\tmp\\album", L"\\??\\Z:\\tmp\\album\\x.mp3", true},
      {L"\\??\\Z:\\tmp\\album", L"\\??\\Z:\\tmp\\other\\x.mp3", false},
      {L"", L"C:\\Music\\Album\\x.mp3", false},
      {L"C:\\Music\\Album", L"", false},
  };
  for (const PathRow& row : rows) {
    EXPECT_EQ(platform::lies_within(row.folder, row.file), row.within)
        << std::wstring(row.folder).size() << " " << row.within;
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
  const WaitRow rows[] = {
      {"started from Explorer", {1, true, true, Visible}, true},
      {"a hidden window", {1, true, true, Hidden}, false},
      {"a minimised window (start /min)", {1, true, true, Minimised}, false},
      {"no window", {1, true, true, None}, false},
      {"a command prompt's console", {2, true, true, Visible}, false},
      {"input from a file", {1, false, true, Visible}, false},
      {"the report to a file", {1, true, false, Visible}, false},
      {"nothing a console", {1, false, false, Visible}, false},
  };
  for (const WaitRow& row : rows) {
    EXPECT_EQ(platform::waits_for_enter(row.console), row.waits) << row.name;
  }
}

}  // namespace
}  // namespace wyvo::testing
