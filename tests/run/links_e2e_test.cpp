// Symbolic links in a folder that others can write to: a link is followed
// only when every link on the way belongs to root or to the owner of the
// file it ends at. The tables run as root, with links and files given to
// another user; the swap test runs as anyone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class PosixLinksE2eTest : public StandardSettingsTest {
 public:
  void SetUp() override {
    StandardSettingsTest::SetUp();
    std::string pattern = dir_ + "-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    outside_ = pattern;
  }
  void TearDown() override {
    if (!outside_.empty()) std::filesystem::remove_all(outside_);
    StandardSettingsTest::TearDown();
  }

  // Rows that give links and files to another user need root.
  static bool can_give_away() { return ::geteuid() == 0; }

  // A symbolic link `name` -> `target`, owned by `owner`, or by the user
  // running the tests when none is given.
  static bool link(const std::string& target, const std::string& name,
                   uid_t owner = ::geteuid()) {
    return ::symlink(target.c_str(), name.c_str()) == 0 &&
           (owner == ::geteuid() || ::lchown(name.c_str(), owner, owner) == 0);
  }
  // A file outside the folder, owned by `owner`.
  std::string outside_file(const std::string& name, uid_t owner = ::geteuid()) {
    const std::string path = outside_ + "/" + name;
    EXPECT_TRUE(write_file(path, "outside " + name));
    if (owner != ::geteuid()) {
      EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
    }
    return path;
  }

  // x.mp3 and `links` - 1 more links before a file outside; returns the file.
  std::string chain(int links) {
    const std::string file = outside_file("root.mp3");
    std::string target = file;
    for (int i = 1; i < links; ++i) {
      const std::string name = "l" + std::to_string(i);
      EXPECT_TRUE(link(target, name));
      target = name;
    }
    EXPECT_TRUE(link(target, "x.mp3"));
    return file;
  }

  std::string outside_;  // a folder beside the test's folder
};

struct LinkCase {
  const char* name;
  // Makes x.mp3 and what it leads to; returns the regular file at the end of
  // the chain, or "" when there is none.
  std::function<std::string(PosixLinksE2eTest&)> make;
  bool tagged;
};

TEST_F(PosixLinksE2eTest, ListedLinkIsFollowedOnlyThroughItsOwners) {
  if (!can_give_away())
    GTEST_SKIP() << "giving links to another user needs root";
  const LinkCase cases[] = {
      {"own link to own file",
       [](PosixLinksE2eTest& t) {
         const std::string file = t.outside_file("own.mp3");
         EXPECT_TRUE(link(file, "x.mp3"));
         return file;
       },
       true},
      {"other user's link to root's file",
       [](PosixLinksE2eTest& t) {
         const std::string file = t.outside_file("root.mp3");
         EXPECT_TRUE(link(file, "x.mp3", OTHER_USER));
         return file;
       },
       false},
      {"other user's link to that user's file",
       [](PosixLinksE2eTest& t) {
         const std::string file = t.outside_file("theirs.mp3", OTHER_USER);
         EXPECT_TRUE(link(file, "x.mp3", OTHER_USER));
         return file;
       },
       true},
      {"root's link to other user's file",
       [](PosixLinksE2eTest& t) {
         const std::string file = t.outside_file("theirs.mp3", OTHER_USER);
         EXPECT_TRUE(link(file, "x.mp3"));
         return file;
       },
       true},
      {"other user's link in the middle of root's chain",
       [](PosixLinksE2eTest& t) {
         const std::string file = t.outside_file("root.mp3");
         EXPECT_TRUE(link(file, "mid", OTHER_USER));
         EXPECT_TRUE(link("mid", "x.mp3"));
         return file;
       },
       false},
      {"chain through other user's folder link",
       [](PosixLinksE2eTest& t) {
         const std::string file = t.outside_file("root.mp3");
         EXPECT_TRUE(link(t.outside_, "folder", OTHER_USER));
         EXPECT_TRUE(link("folder/root.mp3", "x.mp3"));
         return file;
       },
       false},
      {"chain through root's folder link, up and back",
       [](PosixLinksE2eTest& t) {
         const std::string file = t.outside_file("root.mp3");
         EXPECT_TRUE(link(t.outside_, "folder"));
         const std::string base =
             std::filesystem::path(t.outside_).filename().string();
         EXPECT_TRUE(link("./folder/../" + base + "/root.mp3", "x.mp3"));
         return file;
       },
       true},
      {"chain of 40 links", [](PosixLinksE2eTest& t) { return t.chain(40); },
       true},
      {"chain of 41 links", [](PosixLinksE2eTest& t) { return t.chain(41); },
       false},
      {"link to a device",
       [](PosixLinksE2eTest&) {
         EXPECT_TRUE(link("/dev/zero", "x.mp3"));
         return std::string();
       },
       false},
      {"link to a FIFO",
       [](PosixLinksE2eTest& t) {
         EXPECT_EQ(::mkfifo((t.outside_ + "/fifo").c_str(), 0600), 0);
         EXPECT_TRUE(link(t.outside_ + "/fifo", "x.mp3"));
         return std::string();
       },
       false},
      {"link to a folder",
       [](PosixLinksE2eTest& t) {
         EXPECT_TRUE(link(t.outside_, "x.mp3"));
         return std::string();
       },
       false},
      {"link to a file, with a trailing slash",
       [](PosixLinksE2eTest& t) {
         const std::string file = t.outside_file("root.mp3");
         EXPECT_TRUE(link(file + "/", "x.mp3"));
         return file;
       },
       false},
      {"link loop",
       [](PosixLinksE2eTest&) {
         EXPECT_TRUE(link("x.mp3", "loop"));
         EXPECT_TRUE(link("loop", "x.mp3"));
         return std::string();
       },
       false},
  };
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Linked\n"));
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(outside_)) {
      std::filesystem::remove_all(entry.path());
    }
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (name != "wyvo.cfg" && name != "descript.ion") {
        std::filesystem::remove_all(entry.path());
      }
    }
    const std::string file = c.make(*this);
    const std::string before = file.empty() ? "" : read_file(file);
    const RunResult result = run_tool();
    EXPECT_EQ(
        result.out,
        report(c.tagged ? "x.mp3\n" : "x.mp3\nSkip file x.mp3 (not found)\n",
               1));
    EXPECT_EQ(result.exit_status, 0);
    if (!file.empty()) {
      EXPECT_EQ(read_file(file),
                c.tagged ? before + standard_record("Linked") : before);
    }
  }
}

// What a link leads to is judged from the held final step, before anything
// is opened: a device (a tape rewinds when closed), a FIFO or a folder is
// never opened for reading or writing.
TEST_F(PosixLinksE2eTest, LinkToAnythingButAFileIsNotOpened) {
  if (!have_program("strace")) GTEST_SKIP() << "needs strace (Debian: strace)";
  ASSERT_EQ(::mkfifo((outside_ + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((outside_ + "/folder").c_str(), 0755), 0);
  const std::pair<std::string, std::string> targets[] = {
      {"/dev/zero", "zero"},
      {outside_ + "/fifo", "fifo"},
      {outside_ + "/folder", "folder"},
  };
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Linked\n"));
  const std::string log = dir_ + "-opens.log";
  for (const auto& [target, last] : targets) {
    SCOPED_TRACE(target);
    std::remove("x.mp3");
    ASSERT_TRUE(link(target, "x.mp3"));
    const RunResult result =
        run_tool({.trace_to = log, .trace_calls = "open,openat"});
    EXPECT_EQ(result.out, report("x.mp3\nSkip file x.mp3 (not found)\n", 1));
    std::istringstream opens(read_file(log));
    int held = 0;
    for (std::string line; std::getline(opens, line);) {
      if (line.find("\"" + last + "\"") == std::string::npos) continue;
      EXPECT_NE(line.find("O_PATH"), std::string::npos) << line;
      ++held;
    }
    EXPECT_GT(held, 0) << "the walk reached it";
  }
  std::remove(log.c_str());
}

struct InputLinkCase {
  const char* name;
  std::function<void(PosixLinksE2eTest&)> make;
  std::string err;  // "" for a normal run
};

TEST_F(PosixLinksE2eTest, InputFilesAreLinkedOnlyThroughTheirOwners) {
  if (!can_give_away())
    GTEST_SKIP() << "giving links to another user needs root";
  const std::string settings = read_file("wyvo.cfg");
  const InputLinkCase cases[] = {
      {"root's links to root's files",
       [&](PosixLinksE2eTest& t) {
         std::filesystem::rename("wyvo.cfg", t.outside_ + "/cfg");
         EXPECT_TRUE(link(t.outside_ + "/cfg", "wyvo.cfg"));
         ASSERT_TRUE(write_file(t.outside_ + "/list", ""));
         EXPECT_TRUE(link(t.outside_ + "/list", "descript.ion"));
       },
       ""},
      {"settings: other user's link to root's file",
       [&](PosixLinksE2eTest& t) {
         std::filesystem::rename("wyvo.cfg", t.outside_ + "/cfg");
         EXPECT_TRUE(link(t.outside_ + "/cfg", "wyvo.cfg", OTHER_USER));
         ASSERT_TRUE(write_file("descript.ion", ""));
       },
       "Error open wyvo.cfg: Permission denied\n"},
      {"list: other user's link to root's file",
       [&](PosixLinksE2eTest& t) {
         ASSERT_TRUE(write_file(t.outside_ + "/list", ""));
         EXPECT_TRUE(link(t.outside_ + "/list", "descript.ion", OTHER_USER));
       },
       "Error open descript.ion: Permission denied\n"},
      {"settings: link loop",
       [&](PosixLinksE2eTest&) {
         std::filesystem::remove("wyvo.cfg");
         EXPECT_TRUE(link("wyvo.cfg", "wyvo.cfg"));
       },
       "Error open wyvo.cfg: Too many levels of symbolic links\n"},
      {"list: dangling link",
       [&](PosixLinksE2eTest&) {
         EXPECT_TRUE(link("nowhere", "descript.ion"));
       },
       "Error open descript.ion: No such file or directory\n"},
  };
  for (const InputLinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(outside_)) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::remove("wyvo.cfg");
    std::filesystem::remove("descript.ion");
    ASSERT_TRUE(write_file("wyvo.cfg", settings));
    c.make(*this);
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, c.err);
    if (c.err.empty()) {
      EXPECT_EQ(result.out, report("", 0));
      EXPECT_EQ(result.exit_status, 0);
    } else {
      EXPECT_EQ(result.out, banner());
      EXPECT_EQ(result.exit_status, 1);
    }
  }
}

// A file swapped in between the check of the chain and the open is not
// the file that was checked: it is refused, and left alone.
TEST_F(PosixLinksE2eTest, FileSwappedInAfterTheCheckIsRefused) {
  const std::string victim = outside_file("victim");
  ASSERT_EQ(::link(victim.c_str(), "decoy"), 0);

  ASSERT_TRUE(write_file("real.mp3", "real"));
  ASSERT_TRUE(link("real.mp3", "x.mp3"));
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Swapped\n"));
  const RunResult mp3 =
      run_tool({.faults = {"WYVO_SWAP_BEFORE_OPEN=real.mp3=decoy"}});
  EXPECT_EQ(mp3.out, report("x.mp3\nSkip file x.mp3 (not found)\n", 1));
  EXPECT_EQ(read_file(victim), "outside victim");

  ASSERT_EQ(::link(victim.c_str(), "decoy"), 0);
  std::filesystem::rename("wyvo.cfg", "cfg");
  ASSERT_TRUE(link("cfg", "wyvo.cfg"));
  const RunResult input =
      run_tool({.faults = {"WYVO_SWAP_BEFORE_OPEN=cfg=decoy"}});
  EXPECT_EQ(input.out, banner());
  EXPECT_EQ(input.err, "Error open wyvo.cfg: Permission denied\n");
  EXPECT_EQ(input.exit_status, 1);
}

}  // namespace
}  // namespace wyvo::testing
