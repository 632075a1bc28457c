// The undo after a failed write or close, on both systems: a file is put back
// as it was, but only as far as it holds the tool's own bytes, and only when
// it is still the file that was written. The faults are made on purpose: on
// Linux by the preloaded fault library, on Windows by the test build
// wyvo_faults.exe, with the same names (tests/faults/fault_injection.cpp).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "support/windows_under_wine.h"

namespace wyvo::testing {
namespace {

class UndoE2eTest : public StandardSettingsTest {};

// What is renamed over f.mp3 when its close fails.
enum class SwapIn { Nothing, File, SymbolicLink, HardLink };

struct UndoRow {
  const char* name;
  std::string before;               // f.mp3 before the run
  std::vector<std::string> faults;  // all for f.mp3
  std::string after;                // f.mp3 after the run
  // Another program writes the file the tool holds, or a link is swapped
  // in: faults that Windows does not let happen.
  bool linux_only = false;
  SwapIn swap_in = SwapIn::Nothing;
  std::string swapped_bytes{};  // of the file swapped in
};

// A failed write or close ends in "write error", and the run goes on: the
// next file is tagged. Each row says what f.mp3 holds then.
TEST_F(UndoE2eTest, FailedWriteOrCloseLeavesTheFileAsItWas) {
  const std::string untagged(300, 'a');
  const std::string tagged = bytes_with_marker_at(300, 172, "TAG");
  const std::string appended = untagged + standard_record("T");
  const std::string replaced = tagged.substr(0, 172) + standard_record("T");
  const std::string z1000(1000, 'z');
  const std::vector<std::string> fails_once = {"WYVO_FAIL_CLOSE=f.mp3",
                                               "WYVO_FAIL_CLOSE_TIMES=1"};
  const auto with = [](std::vector<std::string> faults,
                       std::initializer_list<std::string> more) {
    faults.insert(faults.end(), more.begin(), more.end());
    return faults;
  };
  const std::vector<std::string> write_fails = {"WYVO_FAIL_WRITE=f.mp3"};
  const UndoRow rows[] = {
      // A write that fails, having written nothing or a part of the record.
      {.name = "append, nothing written",
       .before = untagged,
       .faults = write_fails,
       .after = untagged},
      {.name = "replacement, nothing written",
       .before = tagged,
       .faults = write_fails,
       .after = tagged},
      {.name = "append, 100 bytes written",
       .before = untagged,
       .faults = with(write_fails, {"WYVO_WRITE_PART=100"}),
       .after = untagged},
      {.name = "replacement, 100 bytes written",
       .before = tagged,
       .faults = with(write_fails, {"WYVO_WRITE_PART=100"}),
       .after = tagged},
      // Another program's bytes, appended meanwhile, stay; as many as a
      // record, and one more, are never taken for ours.
      {.name = "append, another program appends",
       .before = untagged,
       .faults = with(write_fails, {"WYVO_OTHER_APPENDS=1000"}),
       .after = untagged + z1000,
       .linux_only = true},
      {.name = "append, another program appends a little",
       .before = untagged,
       .faults = with(write_fails, {"WYVO_OTHER_APPENDS=20"}),
       .after = untagged + std::string(20, 'z'),
       .linux_only = true},
      {.name = "append, another program appends 128 bytes",
       .before = untagged,
       .faults = with(write_fails, {"WYVO_OTHER_APPENDS=128"}),
       .after = untagged + std::string(128, 'z'),
       .linux_only = true},
      {.name = "append, another program appends 129 bytes",
       .before = untagged,
       .faults = with(write_fails, {"WYVO_OTHER_APPENDS=129"}),
       .after = untagged + std::string(129, 'z'),
       .linux_only = true},
      {.name = "append, another program appends 60, then 60 bytes written",
       .before = untagged,
       .faults =
           with(write_fails, {"WYVO_OTHER_APPENDS=60", "WYVO_WRITE_PART=60"}),
       .after = untagged + std::string(60, 'z'),
       .linux_only = true},
      {.name = "replacement, another program appends",
       .before = tagged,
       .faults = with(write_fails, {"WYVO_OTHER_APPENDS=1000"}),
       .after = tagged + z1000,
       .linux_only = true},
      // A close that fails may have lost the record or not: the file is
      // reached again and put back.
      {.name = "append, the close fails",
       .before = untagged,
       .faults = fails_once,
       .after = untagged},
      {.name = "replacement, the close fails",
       .before = tagged,
       .faults = fails_once,
       .after = tagged},
      {.name = "append, every close fails",
       .before = untagged,
       .faults = {"WYVO_FAIL_CLOSE=f.mp3"},
       .after = untagged},
      {.name = "replacement, every close fails",
       .before = tagged,
       .faults = {"WYVO_FAIL_CLOSE=f.mp3"},
       .after = tagged},
      // Another file in its place is not the file written: left alone, even
      // when it holds just what f.mp3 held after the write.
      {.name = "replacement, another file swapped in",
       .before = tagged,
       .faults = with(fails_once, {"WYVO_CLOSE_SWAP_IN=swap"}),
       .after = replaced,
       .swap_in = SwapIn::File,
       .swapped_bytes = replaced},
      {.name = "append, another file swapped in",
       .before = untagged,
       .faults = with(fails_once, {"WYVO_CLOSE_SWAP_IN=swap"}),
       .after = appended,
       .swap_in = SwapIn::File,
       .swapped_bytes = appended},
      {.name = "replacement, a symbolic link swapped in",
       .before = tagged,
       .faults = with(fails_once, {"WYVO_CLOSE_SWAP_IN=swap"}),
       .after = "",
       .linux_only = true,
       .swap_in = SwapIn::SymbolicLink},
      {.name = "append, a hard link swapped in",
       .before = untagged,
       .faults = with(fails_once, {"WYVO_CLOSE_SWAP_IN=swap"}),
       .after = "",
       .linux_only = true,
       .swap_in = SwapIn::HardLink},
      {.name = "append, a symbolic link swapped in",
       .before = untagged,
       .faults = with(fails_once, {"WYVO_CLOSE_SWAP_IN=swap"}),
       .after = "",
       .linux_only = true,
       .swap_in = SwapIn::SymbolicLink},
      {.name = "replacement, a hard link swapped in",
       .before = tagged,
       .faults = with(fails_once, {"WYVO_CLOSE_SWAP_IN=swap"}),
       .after = "",
       .linux_only = true,
       .swap_in = SwapIn::HardLink},
      // Another program writes the file after the failed close.
      {.name = "append, another program appends after the close",
       .before = untagged,
       .faults = with(fails_once, {"WYVO_CLOSE_APPEND=1000"}),
       .after = appended + z1000,
       .linux_only = true},
      {.name = "replacement, another program appends after the close",
       .before = tagged,
       .faults = with(fails_once, {"WYVO_CLOSE_APPEND=1000"}),
       .after = tagged + z1000,
       .linux_only = true},
      {.name = "append, another program rewrites the record",
       .before = untagged,
       .faults = with(fails_once, {"WYVO_CLOSE_OVERWRITE=10"}),
       .after = appended.substr(0, appended.size() - 10) + std::string(10, 'z'),
       .linux_only = true},
      {.name = "replacement, another program rewrites the record",
       .before = tagged,
       .faults = with(fails_once, {"WYVO_CLOSE_OVERWRITE=10"}),
       .after = replaced.substr(0, replaced.size() - 10) + std::string(10, 'z'),
       .linux_only = true},
      {.name = "append, another program rewrites the record's last byte",
       .before = untagged,
       .faults = with(fails_once, {"WYVO_CLOSE_OVERWRITE=1"}),
       .after = appended.substr(0, appended.size() - 1) + "z",
       .linux_only = true},
      {.name = "replacement, another program rewrites the record's last byte",
       .before = tagged,
       .faults = with(fails_once, {"WYVO_CLOSE_OVERWRITE=1"}),
       .after = replaced.substr(0, replaced.size() - 1) + "z",
       .linux_only = true},
      // The undo cannot read what the file holds: it is left as it is.
      {.name = "append, the undo cannot read the file",
       .before = untagged,
       .faults = with(fails_once, {"WYVO_FAIL_READ_AFTER_CLOSE=1"}),
       .after = appended,
       .linux_only = true},
      {.name = "replacement, the undo cannot read the file",
       .before = tagged,
       .faults = with(fails_once, {"WYVO_FAIL_READ_AFTER_CLOSE=1"}),
       .after = replaced,
       .linux_only = true},

  };
  const std::string outside = dir_ + "-outside";
  const FileRemovedAtEnd outside_file(outside);
  ASSERT_TRUE(write_file("descript.ion", "f.mp3 T\ng.mp3 G\n"));
  std::vector<std::string> left_out;
  for (const UndoRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (windows_tool() && row.linux_only) {
      left_out.emplace_back(row.name);
      continue;
    }
    for (const char* name : {"swap", "f.mp3", outside.c_str()})
      std::remove(name);
    ASSERT_TRUE(write_file(outside, "a file outside the folder"));
    ASSERT_TRUE(write_file("f.mp3", row.before));
    ASSERT_TRUE(write_file("g.mp3", "g"));
    if (row.swap_in == SwapIn::File) {
      ASSERT_TRUE(write_file("swap", row.swapped_bytes));
    } else if (row.swap_in == SwapIn::SymbolicLink) {
      ASSERT_EQ(::symlink(outside.c_str(), "swap"), 0);
    } else if (row.swap_in == SwapIn::HardLink) {
      ASSERT_EQ(::link(outside.c_str(), "swap"), 0);
    }
    const RunResult result = run_tool({.faults = row.faults});
    EXPECT_EQ(result.out,
              report("f.mp3\nSkip file f.mp3 (write error)\ng.mp3\n", 2));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_file(outside), "a file outside the folder");
    const bool link_swapped =
        row.swap_in == SwapIn::SymbolicLink || row.swap_in == SwapIn::HardLink;
    if (!link_swapped) {
      EXPECT_EQ(read_file("f.mp3"), row.after);
    }
    EXPECT_EQ(read_file("g.mp3"), "g" + standard_record("G"));
  }
  if (!left_out.empty()) {
    std::cout << "rows that Windows cannot make, left out:\n";
    for (const std::string& name : left_out) std::cout << "  " << name << "\n";
  }
}

// Another program that appends to a file just before the tool does (a
// download, a recorder) keeps every byte: the record goes after them.
TEST_F(UndoE2eTest, PosixAppendKeepsWhatAnotherProgramAppendedFirst) {
  if (windows_tool())
    GTEST_SKIP() << "no other program writes a file wyvo.exe holds";
  const std::string untagged(300, 'a');
  ASSERT_TRUE(write_file("descript.ion", "f.mp3 T\n"));
  for (const int appended : {60, 200, 1000}) {
    SCOPED_TRACE(appended);
    ASSERT_TRUE(write_file("f.mp3", untagged));
    const RunResult result =
        run_tool({.faults = {"WYVO_APPEND_BEFORE_WRITE=f.mp3=" +
                             std::to_string(appended)}});
    EXPECT_EQ(result.out, report("f.mp3\n", 1));
    EXPECT_EQ(read_file("f.mp3"),
              untagged + std::string(static_cast<std::size_t>(appended), 'z') +
                  standard_record("T"));
  }
}

// A second process appends numbered blocks with O_APPEND while the tool tags
// the same file again and again: every block stays whole and in order, and
// between them stand only whole records.
TEST_F(UndoE2eTest, PosixAppendsOfAnotherProgramStayWholeUnderRepeatedTagging) {
  if (windows_tool())
    GTEST_SKIP() << "no other program writes a file wyvo.exe holds";
  constexpr std::size_t BLOCK = 100;
  // "BLK", the block's number in six digits, then 'b' up to BLOCK bytes.
  const auto block_of = [](int i) {
    std::string number = std::to_string(i);
    number.insert(0, 6 - number.size(), '0');
    std::string block = "BLK" + number;
    block.resize(BLOCK, 'b');
    return block;
  };
  std::string list;
  for (int i = 0; i < 2000; ++i) list += "f.mp3 T\n";
  ASSERT_TRUE(write_file("descript.ion", list));
  ASSERT_TRUE(write_file("f.mp3", "audio"));
  const pid_t appender = ::fork();
  ASSERT_GE(appender, 0);
  if (appender == 0) {
    const int file = ::open("f.mp3", O_WRONLY | O_APPEND);
    for (int i = 0; file >= 0; ++i) {
      const std::string block = block_of(i);
      if (::write(file, block.data(), BLOCK) != static_cast<ssize_t>(BLOCK))
        break;
      ::usleep(50);
    }
    ::_exit(0);
  }
  const RunResult result = run_tool();
  ::kill(appender, SIGKILL);
  ::waitpid(appender, nullptr, 0);
  EXPECT_EQ(result.exit_status, 0);
  const std::string bytes = read_file("f.mp3");
  ASSERT_TRUE(bytes.starts_with("audio"));
  const std::string record = standard_record("T");
  int next_block = 0;
  for (std::size_t at = 5; at < bytes.size();) {
    if (bytes.compare(at, record.size(), record) == 0) {
      at += record.size();
      continue;
    }
    ASSERT_EQ(bytes.substr(at, BLOCK), block_of(next_block))
        << "at byte " << at;
    ++next_block;
    at += BLOCK;
  }
  EXPECT_GT(next_block, 0) << "the other program appended nothing";
}

}  // namespace
}  // namespace wyvo::testing
