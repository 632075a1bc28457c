// What the tool does to the files it is given: where the record goes, which
// files it leaves alone, and what it reports for them.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class Mp3UpdateE2eTest : public StandardSettingsTest {};

// Where the record goes is the unit tests' (tests/tag/mp3_file_test.cpp);
// here the built tool does it once, from the list's title.
TEST_F(Mp3UpdateE2eTest, BuiltToolReplacesAnOldRecord) {
  ASSERT_TRUE(write_file("f.mp3", bytes_with_marker_at(300, 172, "TAG")));
  ASSERT_TRUE(write_file("descript.ion", "f.mp3 T\n"));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("f.mp3\n", 1));
  EXPECT_EQ(read_file("f.mp3"), std::string(172, 'a') + standard_record("T"));
}

TEST_F(Mp3UpdateE2eTest, SecondRunReplacesTheFirstRunsRecords) {
  ASSERT_TRUE(write_file("a.mp3", std::string(500, 'a')));
  ASSERT_TRUE(write_file("descript.ion", "a.mp3 First run\n"));
  ASSERT_EQ(run_tool().exit_status, 0);
  ASSERT_TRUE(write_file("descript.ion", "a.mp3 Second run\n"));
  ASSERT_EQ(run_tool().exit_status, 0);
  EXPECT_EQ(read_file("a.mp3"),
            std::string(500, 'a') + standard_record("Second run"));
}

TEST_F(Mp3UpdateE2eTest, PosixFilesThatCannotBeTaggedAreReportedAndLeftAlone) {
  if (const std::string why = unprivileged_skip_reason(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ASSERT_TRUE(write_file("readonly.mp3", "keep"));
  ASSERT_EQ(::chmod("readonly.mp3", 0444), 0);
  ASSERT_EQ(::mkdir("dir.mp3", 0755), 0);
  ASSERT_EQ(::mkfifo("fifo.mp3", 0666), 0);
  ASSERT_EQ(::symlink("/nonexistent", "dangling.mp3"), 0);
  ASSERT_EQ(::mkdir("sub", 0777), 0);
  ASSERT_TRUE(write_file("sub/inner.mp3", "inner"));
  ASSERT_EQ(::chmod("sub/inner.mp3", 0666), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "sock.mp3");
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);
  ASSERT_TRUE(write_file("song.txt", "text"));
  ASSERT_TRUE(
      write_file("descript.ion",
                 "missing.mp3 a\nreadonly.mp3 b\ndir.mp3 c\nfifo.mp3 d\n"
                 "dangling.mp3 e\nsub/inner.mp3 f\n../x.mp3 g\nsock.mp3 h\n"
                 "song.txt i\n"));
  const RunResult result = run_tool({.unprivileged = true});
  ::close(sock);
  EXPECT_EQ(result.out, report("missing.mp3\n"
                               "Skip file missing.mp3 (not found)\n"
                               "readonly.mp3\n"
                               "Skip file readonly.mp3 (write error)\n"
                               "dir.mp3\n"
                               "Skip file dir.mp3 (not found)\n"
                               "fifo.mp3\n"
                               "Skip file fifo.mp3 (not found)\n"
                               "dangling.mp3\n"
                               "Skip file dangling.mp3 (not found)\n"
                               "sub/inner.mp3\n"
                               "Skip file sub/inner.mp3 (not found)\n"
                               "../x.mp3\n"
                               "Skip file ../x.mp3 (not found)\n"
                               "sock.mp3\n"
                               "Skip file sock.mp3 (not found)\n"
                               "song.txt\n"
                               "Skip file song.txt (not Mp3)\n",
                               8));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_FALSE(file_exists("missing.mp3"));
  EXPECT_EQ(read_file("readonly.mp3"), "keep");
  // Anyone may write sub/inner.mp3: the slash alone keeps the tool out.
  EXPECT_EQ(read_file("sub/inner.mp3"), "inner");
}

TEST_F(Mp3UpdateE2eTest, PosixWritableFileIsTaggedByAnOrdinaryUser) {
  if (const std::string why = unprivileged_skip_reason(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ASSERT_TRUE(write_file("mine.mp3", "x"));
  ASSERT_EQ(::chmod("mine.mp3", 0666), 0);
  ASSERT_TRUE(write_file("descript.ion", "mine.mp3 Mine\n"));
  const RunResult result = run_tool({.unprivileged = true});
  EXPECT_EQ(result.out, report("mine.mp3\n", 1));
  EXPECT_EQ(read_file("mine.mp3"), "x" + standard_record("Mine"));
}

// What Windows itself guards: a read-only file (attrib +r) is a write error,
// and so is a file that another program is writing; one that another
// program holds open sharing nothing cannot be read at all. Each is left as
// it was. wine keeps +r in the file's mode, which root may write all the
// same: that run is another user's. Sharing is kept by one wine server, the
// one root's programs share.
TEST_F(Mp3UpdateE2eTest, WindowsReadOnlyOrHeldFileIsLeftAlone) {
  ASSERT_TRUE(windows_tool()) << "a test of wyvo.exe";
  const std::string why_not_unprivileged = unprivileged_skip_reason();
  ASSERT_EQ(why_not_unprivileged, "");
  ASSERT_TRUE(write_file("ro.mp3", "keep"));
  ASSERT_TRUE(mark_read_only_as_windows("ro.mp3"));
  ASSERT_TRUE(write_file("descript.ion", "ro.mp3 A\n"));
  const RunResult read_only = run_tool({.unprivileged = true});
  EXPECT_EQ(read_only.out,
            report("ro.mp3\nSkip file ro.mp3 (write error)\n", 1));
  EXPECT_EQ(read_file("ro.mp3"), "keep");

  for (const bool sharing : {false, true}) {
    SCOPED_TRACE(sharing ? "another program writes it"
                         : "held sharing nothing");
    ASSERT_TRUE(write_file("held.mp3", "held"));
    std::FILE* holder = hold_open_as_windows("held.mp3", sharing);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(write_file("descript.ion", "held.mp3 B\n"));
    const RunResult held = run_tool();
    ::pclose(holder);
    EXPECT_EQ(held.out,
              report(std::string("held.mp3\nSkip file held.mp3 (") +
                         (sharing ? "write error" : "not found") + ")\n",
                     1));
    EXPECT_EQ(read_file("held.mp3"), "held");
  }
}

// Under a file-size limit a write fails part way; the file is put back as it
// was (an append cut off, a replacement's old record written back) and the
// run goes on with the next file.
TEST_F(Mp3UpdateE2eTest,
       PosixFileSizeLimitIsAWriteErrorAndLeavesTheFileAsItWas) {
  constexpr rlim_t LIMIT = 4096;
  const std::string near_limit(LIMIT - 100, 'n');
  const std::string at_limit(LIMIT, 'l');
  const std::string tagged_at_limit =
      std::string(LIMIT - 128, 'r') + standard_record("old");
  // Its record starts 64 bytes before the limit: half the new one fits.
  const std::string tagged_past_limit =
      std::string(LIMIT + 64 - 128, 'p') + standard_record("old");
  ASSERT_TRUE(write_file("near.mp3", near_limit));
  ASSERT_TRUE(write_file("at.mp3", at_limit));
  ASSERT_TRUE(write_file("replace.mp3", tagged_at_limit));
  ASSERT_TRUE(write_file("past.mp3", tagged_past_limit));
  ASSERT_TRUE(write_file("small.mp3", "s"));
  ASSERT_TRUE(write_file(
      "descript.ion",
      "near.mp3 a\nat.mp3 b\nreplace.mp3 new\npast.mp3 new\nsmall.mp3 c\n"));
  const RunResult result = run_tool({.file_size_limit = LIMIT});
  EXPECT_EQ(result.out, report("near.mp3\n"
                               "Skip file near.mp3 (write error)\n"
                               "at.mp3\n"
                               "Skip file at.mp3 (write error)\n"
                               "replace.mp3\n"
                               "past.mp3\n"
                               "Skip file past.mp3 (write error)\n"
                               "small.mp3\n",
                               5));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(read_file("near.mp3"), near_limit);
  EXPECT_EQ(read_file("at.mp3"), at_limit);
  EXPECT_EQ(read_file("replace.mp3"),
            std::string(LIMIT - 128, 'r') + standard_record("new"));
  EXPECT_EQ(read_file("past.mp3"), tagged_past_limit);
  EXPECT_EQ(read_file("small.mp3"), "s" + standard_record("c"));
}

// Offsets past 4 GiB: the record goes at the true end, and a second run finds
// it there and replaces it in place.
TEST_F(Mp3UpdateE2eTest, FileOver4GiBIsTaggedAtItsTrueEnd) {
  constexpr off_t LENGTH = (off_t{5} << 30) + 7;  // sparse
  {
    const int fd = ::open("big.mp3", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, LENGTH), 0);
    ::close(fd);
  }
  const auto tail = [] {
    std::string bytes(128, '\0');
    const int fd = ::open("big.mp3", O_RDONLY);
    const bool read = ::pread(fd, bytes.data(), bytes.size(), LENGTH) == 128;
    ::close(fd);
    return read ? bytes : std::string();
  };
  for (const char* title : {"Big", "Again"}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(
        write_file("descript.ion", std::string("big.mp3 ") + title + "\n"));
    const RunResult result = run_tool();
    EXPECT_EQ(result.out, report("big.mp3\n", 1));
    EXPECT_EQ(file_size("big.mp3"), LENGTH + 128);
    EXPECT_EQ(tail(), standard_record(title));
  }
}

struct ManyFilesCase {
  const char* name;
  int files;
  bool quoted;  // names with blanks, in quotes
};

// The whole list is walked however long it is, and the count does not wrap
// or stop: every entry names its own file, and every one is tagged.
TEST_F(Mp3UpdateE2eTest, ManyFilesAreAllTagged) {
  const ManyFilesCase cases[] = {
      {"700 quoted names, files of 0 to 699 bytes", 700, true},
      {"100,000 plain names", 100'000, false},
  };
  for (const ManyFilesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto name_of = [&](int i) {
      return (c.quoted ? "track " : "") + std::to_string(i) + ".mp3";
    };
    const auto bytes_of = [&](int i) {
      return c.quoted ? std::string(static_cast<std::size_t>(i), 'x') : "data";
    };
    std::string list;
    std::string entries;
    for (int i = 0; i < c.files; ++i) {
      const std::string name = name_of(i);
      ASSERT_TRUE(write_file(name, bytes_of(i)));
      list += (c.quoted ? "\"" + name + "\"" : name) + " T" +
              std::to_string(i) + "\n";
      entries += name + "\n";
    }
    ASSERT_TRUE(write_file("descript.ion", list));
    const RunResult result = run_tool();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(result.out == report(entries, static_cast<unsigned>(c.files)))
        << "the report differs; it ends with: "
        << result.out.substr(result.out.size() -
                             std::min<std::size_t>(200, result.out.size()));
    for (int i = 0; i < c.files; ++i) {
      ASSERT_EQ(read_file(name_of(i)),
                bytes_of(i) + standard_record("T" + std::to_string(i)))
          << name_of(i);
    }
    for (int i = 0; i < c.files; ++i) std::remove(name_of(i).c_str());
  }
}

// Bytes at the end that cannot be read are no old record: the record goes
// after them, and every byte of the file stays as it was.
TEST_F(Mp3UpdateE2eTest, PosixUnreadableEndIsNoRecord) {
  for (const std::string& before :
       {bytes_with_marker_at(300, 172, "TAG"), std::string(300, 'a')}) {
    ASSERT_TRUE(write_file("f.mp3", before));
    ASSERT_TRUE(write_file("descript.ion", "f.mp3 T\n"));
    const RunResult result = run_tool({.faults = {"WYVO_FAIL_READ=f.mp3"}});
    EXPECT_EQ(result.out, report("f.mp3\n", 1));
    EXPECT_EQ(read_file("f.mp3"), before + standard_record("T"));
  }
}

}  // namespace
}  // namespace wyvo::testing
