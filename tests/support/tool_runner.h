// Runs the built tool in a fresh temporary folder and captures what it does.
#ifndef WYVO_TESTS_SUPPORT_TOOL_RUNNER_H_
#define WYVO_TESTS_SUPPORT_TOOL_RUNNER_H_

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/bytes.h"
#include "support/windows_under_wine.h"

namespace wyvo::testing {

enum class StdoutTo {
  Capture,           // a file that the test reads afterwards
  DevFull,           // every write fails with ENOSPC
  Closed,            // descriptor 1 is not open
  PipeClosedEarly,   // a pipe whose reader has gone
  Terminal,          // a terminal that standard error shares; `out` gets
                     // what it shows (a few KB at most)
  SharedWithStderr,  // one file for both streams, as `>log 2>&1`; `out`
                     // gets it
};

struct RunOptions {
  std::vector<std::string> args;
  StdoutTo stdout_to = StdoutTo::Capture;
  // Run as an ordinary user (uid and gid 65534) when the tests run as root,
  // so that file permissions apply; a test that sets this first checks
  // unprivileged_skip_reason().
  bool unprivileged = false;
  rlim_t file_size_limit = RLIM_INFINITY;
  // The most descriptors the tool may hold at once.
  rlim_t open_files_limit = RLIM_INFINITY;
  // NAME=VALUE settings for the fault-injection library, which is preloaded
  // into the tool when there are any (tests/faults/fault_injection.cpp).
  std::vector<std::string> faults;
  // When set, the tool runs under strace, which logs its `trace_calls` to
  // this file (written data in full, as \x escapes).
  std::string trace_to;
  std::string trace_calls = "write";
  // NAME=VALUE settings of the tool's environment; a NAME alone unsets it.
  std::vector<std::string> env;
  // The folder the tool starts in, when not the test's own (as a drop onto
  // wyvo.exe starts it elsewhere).
  std::string start_in;
  // With StdoutTo::Terminal and an `answer`: standard input is the terminal
  // too, and once the terminal shows `answer_after`, `answer` is typed.
  std::string answer_after;
  std::string answer;
};

struct RunResult {
  int exit_status = -1;  // -1 when the tool did not exit normally
  std::string out;
  std::string err;
  // With an answer: the tool was still running half a second after the
  // terminal showed `answer_after`, when the answer was typed.
  bool waited_for_answer = false;
};

// A file beside the test's folder (a trace log) that goes when the test
// does, also when an assertion ends it early.
struct FileRemovedAtEnd {
  std::string path;
  explicit FileRemovedAtEnd(std::string name) : path(std::move(name)) {}
  FileRemovedAtEnd(const FileRemovedAtEnd&) = delete;
  FileRemovedAtEnd& operator=(const FileRemovedAtEnd&) = delete;
  ~FileRemovedAtEnd() { std::remove(path.c_str()); }
};

// The report's fixed parts.
std::string banner();
std::string summary(std::string_view artist, std::string_view album,
                    std::string_view year, std::string_view comment);
std::string total(unsigned count);

// The terminal's view of `text`: every LF shown as CR LF.
std::string as_on_terminal(std::string text);

// The data of every write() to descriptor 1 in a log of `strace -xx`.
std::vector<std::string> traced_writes(const std::string& log);

// True when `program` is found on PATH.
bool have_program(const char* program);

// Removes everything in `folder` but the entries named in `keep`.
void clear_folder(const std::string& folder,
                  std::initializer_list<std::string_view> keep = {"wyvo.cfg"});

long long file_size(const std::string& path);
bool file_exists(const std::string& path);

// The user that unprivileged runs become.
inline constexpr uid_t OTHER_USER = 65534;

// Gives each test a fresh temporary folder as the current directory, and
// removes it afterwards. Files are made with the modes the tests give, whatever
// the umask the suite started with.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static RunResult run_tool(const RunOptions& options = {});

  // Why a run with `unprivileged` cannot be made here, or "" when it can.
  static std::string unprivileged_skip_reason();

  // A settings file with artist Band, album Live, year 1999, comment Demo.
  [[nodiscard]] static bool write_standard_settings();
  static std::string standard_summary();

  // The whole report of a run with the standard settings: `entries` are the
  // name and skip lines, `count` the total.
  static std::string report(const std::string& entries, unsigned count);

  // The 128-byte record the standard settings give for `title`.
  static std::string standard_record(std::string_view title);

  std::string dir_;

 private:
  static RunResult run_tool_once(const RunOptions& options);

  std::string previous_dir_;
  mode_t previous_umask_ = 0;
};

// A folder that starts with the standard settings file.
class StandardSettingsTest : public ToolTest {
 protected:
  void SetUp() override;
};

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_TOOL_RUNNER_H_
