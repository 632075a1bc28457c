#include "support/tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

namespace wyvo::testing {
namespace {

constexpr unsigned HANG_LIMIT_SECONDS = 600;
// What a wrapper such as valgrind is told to exit with when it finds errors
// (--error-exitcode=99).
constexpr int WRAPPER_ERROR_STATUS = 99;

// What the terminal `fd` shows until it shows `wanted`, or has shown nothing
// more for a minute.
std::string read_until(int fd, const std::string& wanted) {
  std::string bytes;
  char buffer[4096];
  pollfd ready{fd, POLLIN, 0};
  while (bytes.find(wanted) == std::string::npos &&
         ::poll(&ready, 1, 60 * 1000) > 0) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::string read_all(int fd, bool from_start = true) {
  std::string bytes;
  char buffer[65536];
  ssize_t got = 0;
  if (from_start) ::lseek(fd, 0, SEEK_SET);
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

[[noreturn]] void child_fail(const char* what) {
  std::perror(what);
  ::_exit(127);
}

// True when every folder on the way to `path` lets others through.
bool reachable_by_others(const std::filesystem::path& path) {
  std::filesystem::path at;
  for (const auto& part : std::filesystem::absolute(path)) {
    at /= part;
    struct stat status {};
    if (::stat(at.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
      return false;
    }
  }
  return true;
}

// Where the test folders go: the system's temporary folder, unless root's
// runs as another user could not reach it there (a private TMPDIR).
std::filesystem::path test_folder_base() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  if (::geteuid() == 0 && !reachable_by_others(base)) return "/tmp";
  return base;
}

// A copy of the tool that the other user can run, in a folder of its own
// (the build tree may sit in a home folder that only its owner may enter).
// Made once per test program; "" when it cannot be made.
class ToolCopy {
 public:
  ToolCopy() {
    std::string pattern = (test_folder_base() / "wyvo-tool-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const std::filesystem::path tool = tool_path();
    const std::string copy = folder_ + "/" + tool.filename().string();
    std::error_code error;
    std::filesystem::copy_file(tool, copy, error);
    if (error || ::chmod(folder_.c_str(), 0755) != 0 ||
        ::chmod(copy.c_str(), 0755) != 0 || !reachable_by_others(copy)) {
      return;
    }
    path_ = copy;
  }
  ToolCopy(const ToolCopy&) = delete;
  ToolCopy& operator=(const ToolCopy&) = delete;
  ~ToolCopy() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

const std::string& unprivileged_tool() {
  static const ToolCopy copy;
  return copy.path();
}

// In the child: descriptors 1 and 2 (and 0 for an answer) as asked.
void set_up_child_streams(const RunOptions& options, int out_fd, int err_fd) {
  if (out_fd >= 0) {
    if (::dup2(out_fd, STDOUT_FILENO) < 0) child_fail("dup2");
  } else {
    ::close(STDOUT_FILENO);
  }
  if (::dup2(err_fd, STDERR_FILENO) < 0) child_fail("dup2");
  if (!options.answer.empty() && ::dup2(out_fd, STDIN_FILENO) < 0) {
    child_fail("dup2");
  }
}

// In the child: the limits, then the other user when asked.
void set_child_limits_and_user(const RunOptions& options) {
  const rlimit limit{options.file_size_limit, options.file_size_limit};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) child_fail("setrlimit");
  if (options.open_files_limit != RLIM_INFINITY) {
    const rlimit files{options.open_files_limit, options.open_files_limit};
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) child_fail("setrlimit");
  }
  if (options.unprivileged && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(OTHER_USER) != 0 ||
        ::setuid(OTHER_USER) != 0) {
      child_fail("drop privileges");
    }
    // wine runs only in a prefix of the user's own.
    if (const char* prefix = std::getenv("WYVO_UNPRIVILEGED_WINEPREFIX")) {
      ::setenv("WINEPREFIX", prefix, 1);
      ::setenv("HOME", prefix, 1);
    }
  }
  ::alarm(HANG_LIMIT_SECONDS);  // survives exec: a hung tool is killed
}

// NAME=VALUE into the environment; a NAME alone, with `may_unset`, unsets.
void set_environment(const std::string& setting, bool may_unset) {
  const std::size_t equals = setting.find('=');
  if (equals == std::string::npos && may_unset) {
    ::unsetenv(setting.c_str());
    return;
  }
  ::setenv(
      setting.substr(0, equals).c_str(),
      equals == std::string::npos ? "" : setting.substr(equals + 1).c_str(), 1);
}

// Adds `option` to what AddressSanitizer is told.
void add_asan_option(const char* option) {
  std::string asan = option;
  if (const char* previous = std::getenv("ASAN_OPTIONS")) {
    asan = std::string(previous) + ":" + asan;
  }
  ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
}

// In the child: the tool's environment and its faults.
void set_child_environment(const RunOptions& options) {
  for (const std::string& setting : options.env) set_environment(setting, true);
  if (options.faults.empty()) return;
  for (const std::string& setting : options.faults) {
    set_environment(setting, false);
  }
  if (!windows_tool()) ::setenv("LD_PRELOAD", WYVO_FAULT_LIBRARY, 1);
  // Under AddressSanitizer the preloaded library comes before its runtime.
  add_asan_option("verify_asan_link_order=0");
}

// The words the child runs: WYVO_TOOL_WRAPPER's (such as valgrind, split at
// blanks) and strace's, when asked, before the tool and its arguments.
std::vector<std::string> tool_words(const RunOptions& options,
                                    const std::string& tool) {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("WYVO_TOOL_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) words.push_back(word);
  }
  if (!options.trace_to.empty()) {
    add_asan_option("detect_leaks=0");  // LeakSanitizer fails under ptrace
    std::vector<std::string> strace = {"strace",
                                       "-f",
                                       "-qq",
                                       "-e",
                                       "trace=" + options.trace_calls,
                                       "-e",
                                       "signal=none",
                                       "-o",
                                       options.trace_to};
    if (options.trace_calls == "write") {
      strace.insert(strace.end(), {"-xx", "-s", "65536"});
    }
    words.insert(words.begin(), strace.begin(), strace.end());
  }
  words.push_back(words.empty() ? "wyvo" : tool);
  words.insert(words.end(), options.args.begin(), options.args.end());
  return words;
}

// In the child, before exec: set up descriptor 1 and 2, the limits and the
// user, then become the tool.
[[noreturn]] void exec_tool(const RunOptions& options, const std::string& tool,
                            int out_fd, int err_fd) {
  set_up_child_streams(options, out_fd, err_fd);
  set_child_limits_and_user(options);
  set_child_environment(options);
  std::vector<std::string> words = tool_words(options, tool);
  const bool wrapped = words.front() != "wyvo";
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (!options.start_in.empty() && ::chdir(options.start_in.c_str()) != 0) {
    child_fail("chdir");
  }
  if (wrapped) {
    ::execvp(argv[0], argv.data());
  } else {
    ::execv(tool.c_str(), argv.data());
  }
  child_fail("exec");
}

// Where the child's standard output goes: `child_out` (-1: closed), and the
// terminal's other side for StdoutTo::Terminal.
struct ChildOutput {
  int child_out = -1;
  int terminal = -1;
};

ChildOutput open_child_output(StdoutTo to, int out_fd) {
  ChildOutput output{out_fd, -1};
  int pipe_fds[2] = {-1, -1};
  switch (to) {
    case StdoutTo::Capture:
    case StdoutTo::SharedWithStderr:
      break;
    case StdoutTo::DevFull:
      output.child_out = ::open("/dev/full", O_WRONLY);
      break;
    case StdoutTo::Closed:
      output.child_out = -1;
      break;
    case StdoutTo::PipeClosedEarly:
      EXPECT_EQ(::pipe(pipe_fds), 0);
      ::close(pipe_fds[0]);
      output.child_out = pipe_fds[1];
      break;
    case StdoutTo::Terminal:
      output.terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
      EXPECT_GE(output.terminal, 0);
      EXPECT_EQ(::grantpt(output.terminal), 0);
      EXPECT_EQ(::unlockpt(output.terminal), 0);
      output.child_out = ::open(::ptsname(output.terminal), O_RDWR | O_NOCTTY);
      EXPECT_GE(output.child_out, 0);
      break;
  }
  return output;
}

// The tool a run starts, chosen before the child gives up root. The Windows
// build makes its faults itself, in a build of its own.
std::string tool_for(const RunOptions& options) {
  std::string tool = options.unprivileged && ::geteuid() == 0
                         ? unprivileged_tool()
                         : tool_path();
  if (windows_tool() && !options.faults.empty()) {
    const char* faulty = std::getenv("WYVO_WINDOWS_FAULTS_TOOL");
    EXPECT_NE(faulty, nullptr)
        << "WYVO_WINDOWS_FAULTS_TOOL names wyvo_faults.exe";
    if (faulty != nullptr) tool = faulty;
  }
  return tool;
}

// wyvo.exe's report with every CR LF read as LF, each line checked to end
// in CR LF first.
void read_windows_lines_as_lf(RunResult& result) {
  for (std::size_t at = 0;
       (at = result.out.find('\n', at)) != std::string::npos; ++at) {
    EXPECT_TRUE(at > 0 && result.out[at - 1] == '\r')
        << "a line without CR at byte " << at;
  }
  for (std::string* text : {&result.out, &result.err}) {
    std::string lf;
    for (std::size_t i = 0; i < text->size(); ++i) {
      if ((*text)[i] == '\r' && i + 1 < text->size() &&
          (*text)[i + 1] == '\n') {
        continue;
      }
      lf += (*text)[i];
    }
    *text = lf;
  }
}

// On a terminal with an answer to type: waits until the terminal shows
// `answer_after`, then half a second, and types the answer when the tool
// still runs. When it has ended instead, `result` gets its status and all
// the terminal showed, and the terminal is closed. Returns what the
// terminal showed until then.
std::string answer_on_terminal(const RunOptions& options, pid_t pid,
                               const ChildOutput& output, RunResult& result) {
  std::string shown = read_until(output.terminal, options.answer_after);
  EXPECT_NE(shown.find(options.answer_after), std::string::npos)
      << "the terminal never showed it";
  ::usleep(500'000);
  int early = 0;
  result.waited_for_answer = ::waitpid(pid, &early, WNOHANG) == 0;
  if (!result.waited_for_answer) {
    if (WIFEXITED(early)) result.exit_status = WEXITSTATUS(early);
    // The terminal's read ends only once no one holds the child's side.
    if (output.child_out >= 0) ::close(output.child_out);
    result.out = shown + read_all(output.terminal, false);
    ::close(output.terminal);
    return shown;
  }
  EXPECT_EQ(
      ::write(output.terminal, options.answer.data(), options.answer.size()),
      static_cast<ssize_t>(options.answer.size()));
  return shown;
}

}  // namespace

std::string banner() { return "WYVO v0.02.\n\n"; }

std::string summary(std::string_view artist, std::string_view album,
                    std::string_view year, std::string_view comment) {
  return " Artist: [" + pad(artist, 30) + "]\n" + "  Album: [" +
         pad(album, 30) + "]\n" + "   Year: [" + pad(year, 4) + "]\n" +
         "Comment: [" + pad(comment, 30) + "]\n" +
         "=========================================\n\n";
}

std::string total(unsigned count) {
  return "\nTotal " + std::to_string(count) + " files. End Of Mission...\n";
}

std::string as_on_terminal(std::string text) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
       at += 2) {
    text.insert(at, "\r");
  }
  return text;
}

std::vector<std::string> traced_writes(const std::string& log) {
  // Lines such as: 1234 write(1, "\x57\x59", 2) = 2
  static const std::regex WRITE(R"(write\(1, "((?:\\x[0-9a-f]{2})*)\", \d+\))");
  std::vector<std::string> writes;
  for (std::sregex_iterator it(log.begin(), log.end(), WRITE), end; it != end;
       ++it) {
    const std::string hex = (*it)[1];
    std::string bytes;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
      bytes += static_cast<char>(std::stoi(hex.substr(i + 2, 2), nullptr, 16));
    }
    writes.push_back(bytes);
  }
  return writes;
}

bool have_program(const char* program) {
  const std::string command =
      std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

void clear_folder(const std::string& folder,
                  std::initializer_list<std::string_view> keep) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) == keep.end()) {
      std::filesystem::remove_all(entry.path());
    }
  }
}

long long file_size(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return -1;
  return static_cast<long long>(status.st_size);
}

bool file_exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

void ToolTest::SetUp() {
  // Every mode below is the one a test spells out (0644 for files it writes,
  // 0755 for folders), whatever umask the suite was started with, so that the
  // other user some tests run the tool as can read what it must.
  previous_umask_ = ::umask(022);
  dir_.clear();
  previous_dir_ = std::filesystem::current_path();
  std::string pattern = (test_folder_base() / "wyvo-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  std::filesystem::current_path(dir_);
}

void ToolTest::TearDown() {
  if (dir_.empty()) return;  // SetUp skipped the test before making it
  std::filesystem::current_path(previous_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  ::umask(previous_umask_);
}

std::string ToolTest::unprivileged_skip_reason() {
  if (::geteuid() != 0) return "";  // permissions already apply
  if (unprivileged_tool().empty()) {
    return "no copy of the tool could be made that uid 65534 can run";
  }
  if (!reachable_by_others(test_folder_base())) {
    return "no temporary folder that uid 65534 can reach";
  }
  if (windows_tool() &&
      std::getenv("WYVO_UNPRIVILEGED_WINEPREFIX") == nullptr) {
    return "WYVO_UNPRIVILEGED_WINEPREFIX names no wine prefix of uid 65534";
  }
  return "";
}

RunResult ToolTest::run_tool(const RunOptions& options) {
  RunResult result = run_tool_once(options);
  // Every run of the tool prints its banner, and a fatal end a message on
  // standard error, so a run under wine with no output at all and status 1
  // is wine's failure to start the program (seen once in a while in CI, on
  // a fresh prefix in the Japanese pass): that run is made once more, and
  // said so. A crash of the tool ends with another status.
  if (windows_tool() && options.stdout_to == StdoutTo::Capture &&
      result.out.empty() && result.err.empty() && result.exit_status == 1) {
    std::cerr << "wine started no program (status " << result.exit_status
              << "): the run is made once more\n";
    result = run_tool_once(options);
  }
  return result;
}

RunResult ToolTest::run_tool_once(const RunOptions& options) {
  RunResult result;
  const int out_fd = ::memfd_create("stdout", 0);
  const int err_fd = ::memfd_create("stderr", 0);
  EXPECT_GE(out_fd, 0);
  EXPECT_GE(err_fd, 0);
  const ChildOutput output = open_child_output(options.stdout_to, out_fd);
  const std::string tool = tool_for(options);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool shared = options.stdout_to == StdoutTo::Terminal ||
                        options.stdout_to == StdoutTo::SharedWithStderr;
    exec_tool(options, tool, output.child_out,
              shared ? output.child_out : err_fd);
  }
  EXPECT_GT(pid, 0);
  std::string shown;
  if (output.terminal >= 0 && !options.answer.empty()) {
    shown = answer_on_terminal(options, pid, output, result);
    if (!result.waited_for_answer) {
      ::close(out_fd);
      ::close(err_fd);
      return result;
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (std::getenv("WYVO_TOOL_WRAPPER") != nullptr) {
    EXPECT_NE(result.exit_status, WRAPPER_ERROR_STATUS)
        << "the wrapper found errors in the tool";
  }
  if (output.child_out != out_fd && output.child_out >= 0) {
    ::close(output.child_out);
  }
  if (output.terminal >= 0) {
    // The terminal keeps what the tool wrote until it is read; once no one
    // holds its other end, read() fails with EIO after the last byte.
    result.out = shown + read_all(output.terminal, false);
    ::close(output.terminal);
  } else {
    result.out = read_all(out_fd);
  }
  result.err = read_all(err_fd);
  if (windows_tool()) read_windows_lines_as_lf(result);
  ::close(out_fd);
  ::close(err_fd);
  return result;
}

bool ToolTest::write_standard_settings() {
  return write_file("wyvo.cfg", "TAG\n\nBand\nLive\n1999\nDemo\n");
}

std::string ToolTest::standard_summary() {
  return summary("Band", "Live", "1999", "Demo");
}

std::string ToolTest::standard_record(std::string_view title) {
  return "TAG" + pad(title, 30) + pad("Band", 30) + pad("Live", 30) + "1999" +
         pad("Demo", 30) + "\xff";
}

void StandardSettingsTest::SetUp() {
  ToolTest::SetUp();
  ASSERT_TRUE(write_standard_settings());
}

std::string ToolTest::report(const std::string& entries, unsigned count) {
  return banner() + standard_summary() + entries + total(count);
}

}  // namespace wyvo::testing
