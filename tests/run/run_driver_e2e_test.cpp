// The run from start to exit: opening the input files, the report's frame,
// the exit status, and a console that fails.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class RunDriverE2eTest : public ToolTest {};

struct OpenFailureCase {
  const char* name;
  bool settings_present;
  bool list_present;
  mode_t settings_mode;
  const char* expected_err;
};

TEST_F(RunDriverE2eTest, OpenFailuresEndTheRunAfterTheBanner) {
  const OpenFailureCase cases[] = {
      {.name = "no settings file",
       .settings_present = false,
       .list_present = true,
       .settings_mode = 0644,
       .expected_err = "Error open wyvo.cfg: No such file or directory\n"},
      // The settings file is empty, yet no settings error shows: it is not
      // read before both files are open.
      {.name = "no description list",
       .settings_present = true,
       .list_present = false,
       .settings_mode = 0644,
       .expected_err = "Error open descript.ion: No such file or directory\n"},
      {.name = "neither file",
       .settings_present = false,
       .list_present = false,
       .settings_mode = 0644,
       .expected_err = "Error open wyvo.cfg: No such file or directory\n"},
      {.name = "unreadable settings file (POSIX)",
       .settings_present = true,
       .list_present = true,
       .settings_mode = 0,
       .expected_err = "Error open wyvo.cfg: Permission denied\n"},
  };
  const std::string why_not_unprivileged = unprivileged_skip_reason();
  bool left_out = false;
  for (const OpenFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool unprivileged = c.settings_mode == 0;
    if (unprivileged && windows_tool()) continue;
    // Every other row runs all the same; the test says so at its end.
    if (unprivileged && !why_not_unprivileged.empty()) {
      left_out = true;
      continue;
    }
    std::remove("wyvo.cfg");
    std::remove("descript.ion");
    if (c.settings_present) {
      ASSERT_TRUE(write_file("wyvo.cfg", ""));
      ASSERT_EQ(::chmod("wyvo.cfg", c.settings_mode), 0);
    }
    if (c.list_present) {
      ASSERT_TRUE(write_file("descript.ion", ""));
    }
    const RunResult result = run_tool({.unprivileged = unprivileged});
    EXPECT_EQ(result.out, banner());
    EXPECT_EQ(result.err, c.expected_err);
    EXPECT_EQ(result.exit_status, 1);
  }
  if (left_out) GTEST_SKIP() << why_not_unprivileged;
}

// On a terminal every print shows at once, so an error on standard error
// comes after the banner, in the order of the run. (The terminal shows each
// line end as CR LF.)
TEST_F(RunDriverE2eTest, PosixTerminalShowsTheReportInTheOrderOfTheRun) {
  const RunResult result = run_tool({.stdout_to = StdoutTo::Terminal});
  EXPECT_EQ(result.out,
            "WYVO v0.02.\r\n\r\n"
            "Error open wyvo.cfg: No such file or directory\r\n");
  EXPECT_EQ(result.exit_status, 1);

  ASSERT_TRUE(write_standard_settings());
  ASSERT_TRUE(write_file("descript.ion", "a.txt x\n"));
  const RunResult normal = run_tool({.stdout_to = StdoutTo::Terminal});
  std::string expected = report("a.txt\nSkip file a.txt (not Mp3)\n", 0);
  for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos;
       at += 2) {
    expected.insert(at, "\r");
  }
  EXPECT_EQ(normal.out, expected);
}

struct LogRow {
  const char* name;
  const char* settings;  // nullptr: no wyvo.cfg
  bool list;
  std::string log;  // both streams in one file
};

// A log of both streams (wyvo >log 2>&1) holds the lines in the order of
// the run: the banner before the error that ends it.
TEST_F(RunDriverE2eTest, LogOfBothStreamsHoldsTheLinesInTheOrderOfTheRun) {
  const LogRow rows[] = {
      {"no settings file", nullptr, true,
       banner() + "Error open wyvo.cfg: No such file or directory\n"},
      {"no description list", "", false,
       banner() + "Error open descript.ion: No such file or directory\n"},
      {"the two free lines left out", "Band\nLive\n1999\nDemo\n", true,
       banner() + "\nError in file wyvo.cfg (Year field)\n"},
  };
  for (const LogRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove("wyvo.cfg");
    std::remove("descript.ion");
    if (row.settings != nullptr) {
      ASSERT_TRUE(write_file("wyvo.cfg", row.settings));
    }
    if (row.list) {
      ASSERT_TRUE(write_file("descript.ion", ""));
    }
    const RunResult result =
        run_tool({.stdout_to = StdoutTo::SharedWithStderr});
    EXPECT_EQ(result.out, row.log);
    EXPECT_EQ(result.exit_status, 1);
  }
}

TEST_F(RunDriverE2eTest, EmptyListGivesTheFrameOfTheReport) {
  ASSERT_TRUE(write_standard_settings());
  ASSERT_TRUE(write_file("descript.ion", ""));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("", 0));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

enum class Does { Job, Usage, Version, NoOption, NoFolder };

struct ArgumentsRow {
  const char* name;
  std::vector<std::string> args;
  Does on_linux;
  Does on_windows;
};

// A first argument that asks for help or the version is answered, and one
// that looks like an option the tool does not have ends the run with exit
// status 2: in either case nothing of the folder is opened, let alone
// changed. "--" ends the options; every other argument names a folder, here
// one that is not there, and nothing is written either. Windows takes its
// switches with '/' too, in any case.
TEST_F(RunDriverE2eTest, OnlyTheJobChangesFilesAnOptionItLacksChangesNothing) {
  using enum Does;
  const ArgumentsRow rows[] = {
      {"--help", {"--help"}, Usage, Usage},
      {"-h", {"-h"}, Usage, Usage},
      {"-?", {"-?"}, Usage, Usage},
      {"/?", {"/?"}, Usage, Usage},
      {"--help before others", {"--help", "-v", "b.mp3"}, Usage, Usage},
      {"--version", {"--version"}, Version, Version},
      {"-help", {"-help"}, NoOption, Usage},
      {"-Help", {"-Help"}, NoOption, Usage},
      {"--HELP", {"--HELP"}, NoOption, Usage},
      {"/h", {"/h"}, NoFolder, Usage},
      {"/HELP", {"/HELP"}, NoFolder, Usage},
      {"-version", {"-version"}, NoOption, Version},
      {"/version", {"/version"}, NoFolder, Version},
      {"-V", {"-V"}, NoOption, NoOption},
      {"-v before --help", {"-v", "--help"}, NoOption, NoOption},
      {"--dry-run", {"--dry-run"}, NoOption, NoOption},
      {"- alone", {"-"}, NoOption, NoOption},
      {"-x", {"-x"}, NoOption, NoOption},
      {"-n", {"-n"}, NoOption, NoOption},
      {"--helpme", {"--helpme"}, NoOption, NoOption},
      {"-hq", {"-hq"}, NoOption, NoOption},
      {"--versions", {"--versions"}, NoOption, NoOption},
      {"/x: a path on Linux", {"/x"}, NoFolder, NoOption},
      {"/V", {"/V"}, NoFolder, NoOption},
      {"-- alone", {"--"}, Job, Job},
      {"-- ends the options", {"--", "--help"}, NoFolder, NoFolder},
      {"a word", {"help"}, NoFolder, NoFolder},
      {"a look-alike dash: en dash", {"\xE2\x80\x93help"}, NoFolder, NoFolder},
      {"a file name", {"b.mp3"}, NoFolder, NoFolder},
  };
  ASSERT_TRUE(write_standard_settings());
  ASSERT_TRUE(write_file("descript.ion", "a.txt x\nb.mp3 y\n"));
  const std::string old = bytes_with_marker_at(300, 172, "TAG");
  // The opens are the tool's own only when no wrapper (valgrind) runs it.
  const bool trace = !windows_tool() && have_program("strace") &&
                     std::getenv("WYVO_TOOL_WRAPPER") == nullptr;
  const FileRemovedAtEnd trace_log(dir_ + "-opens.log");
  const std::string& log = trace_log.path;
  for (const ArgumentsRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Does does = windows_tool() ? row.on_windows : row.on_linux;
    ASSERT_TRUE(write_file("b.mp3", old));
    RunOptions options{.args = row.args};
    if (trace) {
      options.trace_to = log;
      options.trace_calls = "open,openat,openat2";
    }
    const RunResult result = run_tool(options);
    if (does == Job) {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(result.out,
                report("a.txt\nSkip file a.txt (not Mp3)\nb.mp3\n", 1));
      EXPECT_EQ(read_file("b.mp3"), old.substr(0, 172) + standard_record("y"));
      continue;
    }
    if (does == NoFolder) {
      EXPECT_EQ(result.out, banner());
      // b.mp3 is a file of the folder; nothing else named is there.
      const std::string reason = row.args.back() == "b.mp3"
                                     ? "Not a directory"
                                     : "No such file or directory";
      // wyvo.exe writes a name to a file in its ANSI code page, which
      // shows the en dash as it may: only the rest is compared there.
      const std::string& name = row.args.back();
      const bool ascii = std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      });
      if (windows_tool() && !ascii) {
        EXPECT_TRUE(result.err.starts_with("Error open ")) << result.err;
        EXPECT_TRUE(result.err.ends_with("help: " + reason + "\n"))
            << result.err;
      } else {
        std::string expected = "Error open " + name;
        expected += ": ";
        expected += reason;
        expected += "\n";
        EXPECT_EQ(result.err, expected);
      }
      EXPECT_EQ(result.exit_status, 1);
    } else if (does == NoOption) {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "wyvo: no option " + row.args[0] +
                                " (wyvo --help shows the usage)\n");
      EXPECT_EQ(result.exit_status, 2);
    } else if (does == Version) {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(result.out, "WYVO v0.02.\n");
    } else {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_TRUE(result.out.starts_with("Usage: wyvo [--] [FOLDER...]\n"))
          << result.out;
      EXPECT_NE(result.out.find("man wyvo"), std::string::npos);
      EXPECT_NE(result.out.find("wyvo-manual.txt"), std::string::npos);
    }
    EXPECT_EQ(read_file("b.mp3"), old);
    // A folder that is not there is looked for, and nothing in this one.
    if (trace && does != NoFolder) {
      // Only the system's own files: the C library's, and /dev/null for a
      // closed standard descriptor.
      std::istringstream opens(read_file(log));
      for (std::string line; std::getline(opens, line);) {
        EXPECT_TRUE(line.find("\"/") != std::string::npos) << line;
        for (const char* name :
             {"wyvo.cfg", "descript.ion", "b.mp3", "\".\""}) {
          EXPECT_EQ(line.find(name), std::string::npos) << line;
        }
      }
    }
  }
}

// Started from Explorer, wyvo.exe has a console of its own, which would
// close with the report: it asks for Enter first, but only when a person can
// see the window (the rule's table is a unit test). wine gives a program
// started on a terminal a console of its own whose window nobody sees: the
// run ends by itself there, also after a fatal end, and so does one whose
// input or report is no console.
TEST_F(RunDriverE2eTest, WindowsConsoleThatNobodySeesDoesNotWait) {
  ASSERT_TRUE(windows_tool()) << "a test of wyvo.exe";
  const std::string ask = "Press Enter to close this window.";
  ASSERT_TRUE(write_standard_settings());
  ASSERT_TRUE(write_file("descript.ion", "a.mp3 A\n"));
  ASSERT_TRUE(write_file("a.mp3", ""));
  const RunResult own = run_tool({.stdout_to = StdoutTo::Terminal,
                                  .answer_after = "End Of Mission...",
                                  .answer = "\r"});
  EXPECT_FALSE(own.waited_for_answer) << "still running after the report";
  EXPECT_EQ(own.exit_status, 0);
  EXPECT_EQ(own.out.find(ask), std::string::npos) << own.out;
  EXPECT_EQ(read_file("a.mp3"), standard_record("A"));

  const RunResult to_file = run_tool();
  EXPECT_EQ(to_file.out, report("a.mp3\n", 1));

  const RunResult input_elsewhere = run_tool({.stdout_to = StdoutTo::Terminal});
  EXPECT_EQ(input_elsewhere.exit_status, 0);
  EXPECT_EQ(input_elsewhere.out.find(ask), std::string::npos);

  std::remove("wyvo.cfg");
  const RunResult fatal = run_tool({.stdout_to = StdoutTo::Terminal,
                                    .answer_after = "Error open wyvo.cfg",
                                    .answer = "\r"});
  EXPECT_FALSE(fatal.waited_for_answer);
  EXPECT_EQ(fatal.exit_status, 1);
  EXPECT_EQ(fatal.out.find(ask), std::string::npos);
}

TEST_F(RunDriverE2eTest, ReportCountsEveryMp3NameMet) {
  ASSERT_TRUE(write_standard_settings());
  ASSERT_TRUE(write_file("song.mp3", std::string(200, 'a')));
  ASSERT_TRUE(write_file("notes.txt", "text"));
  ASSERT_TRUE(write_file("descript.ion",
                         "song.mp3 Song\nmissing.mp3 Gone\nnotes.txt Notes\n"));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("song.mp3\n"
                               "missing.mp3\n"
                               "Skip file missing.mp3 (not found)\n"
                               "notes.txt\n"
                               "Skip file notes.txt (not Mp3)\n",
                               2));
  EXPECT_EQ(result.exit_status, 0);
}

// An input that is a folder cannot be opened as text, on either system.
TEST_F(RunDriverE2eTest, InputThatIsAFolderIsAnOpenFailure) {
  for (const char* input : {"wyvo.cfg", "descript.ion"}) {
    SCOPED_TRACE(input);
    clear_folder(".", {});
    ASSERT_TRUE(write_standard_settings());
    ASSERT_TRUE(write_file("descript.ion", "x.mp3 T\n"));
    ASSERT_TRUE(write_file("x.mp3", "audio"));
    std::filesystem::remove(input);
    ASSERT_EQ(::mkdir(input, 0755), 0);
    const RunResult result = run_tool();
    EXPECT_EQ(result.out, banner());
    EXPECT_EQ(result.err,
              "Error open " + std::string(input) + ": Is a directory\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_file("x.mp3"), "audio");
  }
}

// The console may fail in every way; the files are tagged all the same.
TEST_F(RunDriverE2eTest, FailingConsoleDoesNotStopTheRun) {
  const std::pair<const char*, StdoutTo> consoles[] = {
      {"/dev/full", StdoutTo::DevFull},
      {"closed", StdoutTo::Closed},
      {"pipe closed early", StdoutTo::PipeClosedEarly},
  };
  // Long names make a report larger than any output buffer, so writes fail
  // in the middle of the run, not only at its end.
  constexpr int FILES = 1000;
  const auto file_name = [](int i) {
    return std::string(100, 'n') + std::to_string(i) + ".mp3";
  };
  ASSERT_TRUE(write_standard_settings());
  std::string list;
  for (int i = 0; i < FILES; ++i) list += file_name(i) + " Title\n";
  ASSERT_TRUE(write_file("descript.ion", list));
  for (const auto& [name, console] : consoles) {
    SCOPED_TRACE(name);
    for (int i = 0; i < FILES; ++i) {
      ASSERT_TRUE(write_file(file_name(i), "audio"));
    }
    const RunResult result = run_tool({.stdout_to = console});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    for (int i = 0; i < FILES; ++i) {
      ASSERT_EQ(read_file(file_name(i)), "audio" + standard_record("Title"))
          << "file " << i;
    }
  }
}

}  // namespace
}  // namespace wyvo::testing
