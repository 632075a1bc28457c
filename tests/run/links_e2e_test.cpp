// Symbolic links in a folder that others can write to: a listed link is
// followed only within the folder, to a regular file of the kind its name
// promises, and only when every link on the way belongs to root or to the
// owner of that file. Rows that give links and files to another user need
// root; the others run as anyone.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/remade_folder.h"
#include "support/tool_runner.h"
#include "support/windows_under_wine.h"

namespace wyvo::testing {
namespace {

struct InputLinkRow;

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
    // The other user's links and files are of group 0, so that an owner
    // taken for a group shows.
    return ::symlink(target.c_str(), name.c_str()) == 0 &&
           (owner == ::geteuid() || ::lchown(name.c_str(), owner, 0) == 0);
  }
  // A file outside the folder, owned by `owner`.
  [[nodiscard]] std::string outside_file(const std::string& name,
                                         uid_t owner = ::geteuid()) const {
    std::string path = outside_ + "/" + name;
    EXPECT_TRUE(write_file(path, "outside " + name));
    if (owner != ::geteuid()) {
      EXPECT_EQ(::chown(path.c_str(), owner, 0), 0);
    }
    return path;
  }

  // x.mp3 and `links` - 1 more links before in/root.mp3.
  static void chain(int links) {
    std::string target = "in/root.mp3";
    for (int i = 1; i < links; ++i) {
      const std::string name = "l" + std::to_string(i);
      EXPECT_TRUE(link(target, name));
      target = name;
    }
    EXPECT_TRUE(link(target, "x.mp3"));
  }

  // A row's text with {out} for the folder outside, {base} for that folder's
  // own name, {here} for the test's folder and {self} for its own name.
  std::string expand(std::string text) const {
    const std::string base =
        std::filesystem::path(outside_).filename().string();
    const std::string self = std::filesystem::path(dir_).filename().string();
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"{out}", outside_},
          {"{base}", base},
          {"{here}", dir_},
          {"{self}", self}}) {
      const std::size_t at = text.find(from);
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  }

  // The report of a run whose list names x.mp3 alone, tagged or refused.
  static std::string x_report(bool tagged) {
    return report(tagged ? "x.mp3\n" : "x.mp3\nSkip file x.mp3 (not found)\n",
                  1);
  }

  // The rows of the two link tables below: those that give links or files
  // to another user (`root_rows`, which need root to make), or the others.
  void listed_link_rows(bool root_rows) const;
  void input_link_rows(bool root_rows) const;
  void set_up_input_link(const InputLinkRow& row,
                         const std::string& settings) const;

  std::string outside_;  // a folder beside the test's folder
};

// What stands at the end of a row's links, besides a file.
enum class Special { None, Device, Fifo, Folder };

// One link of a row: its name in the test's folder, its text, and whether the
// other user owns it. In a text, {out} stands for the folder outside, {base}
// for that folder's own name, {here} for the test's folder and {self} for
// its own name.
struct Link {
  const char* name;
  std::string text;
  bool theirs = false;
};

struct LinkRow {
  const char* name;
  std::vector<Link> links;          // made in order; x.mp3 is listed
  std::string file;                 // the regular file at the end, "" for none
  bool tagged;                      // the file gets the record
  bool file_theirs = false;         // owned by the other user (group 0)
  Special special = Special::None;  // made at in/special
  int chain = 0;  // instead: x.mp3 and chain - 1 more links to in/root.mp3
};

// Rows whose links or file belong to another user need root to make.
bool needs_root(const LinkRow& row) {
  return row.file_theirs ||
         std::any_of(row.links.begin(), row.links.end(),
                     [](const Link& link) { return link.theirs; });
}

// A listed link is followed only within the folder, to a file of the kind its
// name promises, through links that belong to root or to that file's owner.
// The owner and kind rows link into the subfolder in/; the rows that leave
// the folder are refused whoever owns what, even when they come back in.
void PosixLinksE2eTest::listed_link_rows(bool root_rows) const {
  const LinkRow rows[] = {
      {"own link to own file", {{"x.mp3", "in/own.mp3"}}, "in/own.mp3", true},
      {"other user's link to root's file",
       {{"x.mp3", "in/root.mp3", true}},
       "in/root.mp3",
       false},
      {.name = "other user's link to that user's file",
       .links = {{"x.mp3", "in/theirs.mp3", true}},
       .file = "in/theirs.mp3",
       .tagged = true,
       .file_theirs = true},
      {.name = "root's link to other user's file",
       .links = {{"x.mp3", "in/theirs.mp3"}},
       .file = "in/theirs.mp3",
       .tagged = true,
       .file_theirs = true},
      {"other user's link in the middle of root's chain",
       {{"mid", "in/root.mp3", true}, {"x.mp3", "mid"}},
       "in/root.mp3",
       false},
      {"chain through other user's folder link",
       {{"folder", "in", true}, {"x.mp3", "folder/root.mp3"}},
       "in/root.mp3",
       false},
      {"chain through root's folder link, up and back",
       {{"folder", "in"}, {"x.mp3", "./folder/../in/root.mp3"}},
       "in/root.mp3",
       true},
      {"down, up and down again",
       {{"x.mp3", "in/../in/root.mp3"}},
       "in/root.mp3",
       true},
      {.name = "chain of 40 links",
       .links = {},
       .file = "in/root.mp3",
       .tagged = true,
       .chain = 40},
      {.name = "chain of 41 links",
       .links = {},
       .file = "in/root.mp3",
       .tagged = false,
       .chain = 41},
      {"own link to own file of another kind",
       {{"x.mp3", "in/.bashrc"}},
       "in/.bashrc",
       false},
      {"own link to a data file", {{"x.mp3", "in/t.dat"}}, "in/t.dat", false},
      {"chain whose last link ends at another kind",
       {{"mid.mp3", "in/t.dat"}, {"x.mp3", "mid.mp3"}},
       "in/t.dat",
       false},
      {"link to a name that goes on after mp3",
       {{"x.mp3", "in/x.mp3rc"}},
       "in/x.mp3rc",
       false},
      {"link to an MP3 name in other case in a subfolder",
       {{"x.mp3", "in/s/x.Mp3"}},
       "in/s/x.Mp3",
       true},
      {.name = "link to a FIFO",
       .links = {{"x.mp3", "in/special"}},
       .file = "",
       .tagged = false,
       .special = Special::Fifo},
      {.name = "link to a folder",
       .links = {{"x.mp3", "in/special"}},
       .file = "",
       .tagged = false,
       .special = Special::Folder},
      {"link to a file, with a trailing slash",
       {{"x.mp3", "in/root.mp3/"}},
       "in/root.mp3",
       false},
      {"link loop", {{"loop", "x.mp3"}, {"x.mp3", "loop"}}, "", false},
      // Out of the folder, whoever owns what.
      {"own absolute link to own MP3 outside",
       {{"x.mp3", "{out}/own.mp3"}},
       "{out}/own.mp3",
       false},
      {"relative link into another album",
       {{"x.mp3", "../{base}/keep.mp3"}},
       "{out}/keep.mp3",
       false},
      {"absolute link to a file of the folder itself",
       {{"x.mp3", "{here}/in/root.mp3"}},
       "in/root.mp3",
       false},
      {"out and back in",
       {{"x.mp3", "../{self}/in/root.mp3"}},
       "in/root.mp3",
       false},
      {"folder link up -> .. in the middle",
       {{"up", ".."}, {"x.mp3", "up/{self}/in/root.mp3"}},
       "in/root.mp3",
       false},
      {"a link on the way climbs out",
       {{"mid", "../{self}/in/root.mp3"}, {"x.mp3", "in/../mid"}},
       "in/root.mp3",
       false},
      {"link to a file of the folder through /proc/self",
       {{"x.mp3", "/proc/self/cwd/real.mp3"}},
       "",
       false},
      {"link to a device", {{"x.mp3", "/dev/zero"}}, "", false},
      // The text is absolute, whatever the folder holds under that path.
      {"absolute link whose path the folder also holds",
       {{"x.mp3", "/in/root.mp3"}},
       "in/root.mp3",
       false},
  };
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Linked\n"));
  for (const LinkRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (needs_root(row) != root_rows) continue;
    clear_folder(outside_, {});
    clear_folder(".", {"wyvo.cfg", "descript.ion"});
    ASSERT_EQ(::mkdir("in", 0755), 0);
    ASSERT_TRUE(write_file("real.mp3", "real"));
    const std::string file = expand(row.file);
    if (!file.empty()) {
      std::filesystem::create_directories(
          std::filesystem::path(file).parent_path());
      ASSERT_TRUE(write_file(file, "file " + row.file));
      if (row.file_theirs) {
        ASSERT_EQ(::chown(file.c_str(), OTHER_USER, 0), 0);
      }
    }
    if (row.special == Special::Fifo) {
      ASSERT_EQ(::mkfifo("in/special", 0666), 0);
    } else if (row.special == Special::Folder) {
      ASSERT_EQ(::mkdir("in/special", 0777), 0);
    }
    for (const Link& made : row.links) {
      ASSERT_TRUE(link(expand(made.text), made.name,
                       made.theirs ? OTHER_USER : ::geteuid()));
    }
    if (row.chain > 0) chain(row.chain);
    const std::string before = file.empty() ? "" : read_file(file);
    const RunResult result = run_tool();
    EXPECT_EQ(result.out, x_report(row.tagged));
    EXPECT_EQ(result.exit_status, 0);
    if (!file.empty()) {
      EXPECT_EQ(read_file(file),
                row.tagged ? before + standard_record("Linked") : before);
    }
    EXPECT_EQ(read_file("real.mp3"), "real");
  }
}

TEST_F(PosixLinksE2eTest, ListedLinkIsFollowedOnlyWithinTheFolder) {
  listed_link_rows(false);
}

TEST_F(PosixLinksE2eTest, ListedLinkThroughOtherUsersIsFollowedOnlyToTheirs) {
  if (!can_give_away()) {
    GTEST_SKIP() << "gives links and files to another user: needs root";
  }
  listed_link_rows(true);
}

// An album archive made by someone else and unpacked by the user: its links
// are the user's, whoever wrote them. Those that lead out of the album are
// refused, the one inside is followed, and its linked settings file, which
// is only read, is read.
TEST_F(PosixLinksE2eTest, UnpackedAlbumsLinksOutAreRefused) {
  if (!have_program("tar")) GTEST_SKIP() << "needs tar";
  const std::string keep = outside_file("01-keep.mp3");
  const std::string state = outside_file("state.mp3");
  const std::string staging = outside_ + "/staging";
  const std::string album = staging + "/album";
  std::filesystem::create_directories(album + "/disc2");
  std::filesystem::create_directories(staging + "/common");
  ASSERT_TRUE(write_file(staging + "/common/wyvo.cfg", read_file("wyvo.cfg")));
  ASSERT_TRUE(write_file(album + "/disc2/04.mp3", "four"));
  ASSERT_TRUE(link("../../" +
                       std::filesystem::path(outside_).filename().string() +
                       "/01-keep.mp3",
                   album + "/02.mp3"));
  ASSERT_TRUE(link(state, album + "/03.mp3"));
  ASSERT_TRUE(link("disc2/04.mp3", album + "/04.mp3"));
  ASSERT_TRUE(link("../common/wyvo.cfg", album + "/wyvo.cfg"));
  ASSERT_TRUE(write_file(album + "/descript.ion",
                         "02.mp3 Two\n03.mp3 Three\n"
                         "04.mp3 Four\n"));
  const std::string archive = outside_ + "/album.tar";
  ASSERT_EQ(std::system(("tar -C '" + staging +
                         "' --owner=+65534 --group=+65534 -cf '" + archive +
                         "' album common")
                            .c_str()),
            0);
  clear_folder(".", {});
  ASSERT_EQ(std::system(("tar --no-same-owner -xf '" + archive + "'").c_str()),
            0);
  struct stat status {};
  ASSERT_EQ(::lstat("album/02.mp3", &status), 0);
  ASSERT_EQ(status.st_uid, ::geteuid()) << "the unpacker owns the links";
  std::filesystem::current_path("album");
  const RunResult result = run_tool();
  std::filesystem::current_path(dir_);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, report("02.mp3\nSkip file 02.mp3 (not found)\n"
                               "03.mp3\nSkip file 03.mp3 (not found)\n"
                               "04.mp3\n",
                               3));
  EXPECT_EQ(read_file(keep), "outside 01-keep.mp3");
  EXPECT_EQ(read_file(state), "outside state.mp3");
  EXPECT_EQ(read_file("album/disc2/04.mp3"), "four" + standard_record("Four"));
}

// The walk is bounded in steps as well as in links: links whose texts are
// long runs of d/../ are given up within a few thousand system calls.
TEST_F(PosixLinksE2eTest, LongLinkTextsEndTheWalkSoon) {
  if (!have_program("strace")) GTEST_SKIP() << "needs strace (Debian: strace)";
  ASSERT_EQ(::mkdir("d", 0755), 0);
  std::string steps;
  while (steps.size() < 4000) steps += "d/../";
  ASSERT_TRUE(write_file("real.mp3", "real"));
  std::string target = "real.mp3";
  for (int i = 39; i >= 1; --i) {
    const std::string name = "l" + std::to_string(i);
    ASSERT_TRUE(link(steps + target, name));
    target = name;
  }
  ASSERT_TRUE(link(steps + target, "x.mp3"));
  std::string list;
  for (int i = 0; i < 20; ++i) list += "x.mp3 Long\n";
  ASSERT_TRUE(write_file("descript.ion", list));
  const FileRemovedAtEnd trace_log(dir_ + "-calls.log");
  const std::string& log = trace_log.path;
  const RunResult result = run_tool(
      {.trace_to = log, .trace_calls = "open,openat,fstat,readlinkat"});
  std::string entries;
  for (int i = 0; i < 20; ++i)
    entries += "x.mp3\nSkip file x.mp3 (not found)\n";
  EXPECT_EQ(result.out, report(entries, 20));
  const std::string calls = read_file(log);
  const auto lines = std::count(calls.begin(), calls.end(), '\n');
  EXPECT_LT(lines / 20, 3000) << "system calls per listed name";
  EXPECT_EQ(read_file("real.mp3"), "real");
}

struct BoundRow {
  const char* name;
  std::vector<Link> links;  // made in order; x.mp3 is listed
  bool tagged;              // real.mp3 gets the record
};

// The walk's bounds, each at its edge: a component of at most NAME_MAX
// bytes, at most PATH_MAX bytes still to walk, at most 1,024 components.
// A walk past a bound is "not found", and never runs over the tool's own
// buffers.
TEST_F(PosixLinksE2eTest, WalkBoundsHoldAtTheirEdges) {
  ASSERT_EQ(::mkdir("d", 0755), 0);
  const std::string long_name(250, 'e');
  ASSERT_EQ(::mkdir(long_name.c_str(), 0755), 0);
  const std::string c255(255, 'c');
  // x.mp3, 511 times d/.., real.mp3: 1,024 components.
  const std::string steps = repeat(511, "d/../");
  // Down and up a folder of a long name: 254 bytes, two components.
  const std::string long_step = long_name + "/../";
  // x.mp3 leads to l2 and 2,802 bytes more; l2 leads to the folder itself
  // in 1,271 bytes, and in two more for each "./": with 11 of them 4,096
  // bytes are left to walk, with 12 4,098.
  const std::string rest = "l2/" + repeat(11, long_step) + "real.mp3";
  const auto to_self = [&](std::size_t dots) {
    return repeat(5, long_step) + repeat(dots, "./") + ".";
  };
  const BoundRow rows[] = {
      {"1,024 components", {{"x.mp3", steps + "real.mp3"}}, true},
      {"1,025 components",
       {{"l1", steps + "real.mp3"}, {"x.mp3", "l1"}},
       false},
      {"a component of 255 bytes",
       {{c255.c_str(), "real.mp3"}, {"x.mp3", c255}},
       true},
      {"a component of 300 bytes",
       {{"x.mp3", std::string(300, 'c') + "/real.mp3"}},
       false},
      {"4,096 bytes left to walk",
       {{"l2", to_self(11)}, {"x.mp3", rest}},
       true},
      {"4,098 bytes left to walk",
       {{"l2", to_self(12)}, {"x.mp3", rest}},
       false},
      // Past the buffer by far: a walk without the bound would overrun it.
      {"5,598 bytes left to walk",
       {{"l2", repeat(11, long_step) + "."}, {"x.mp3", rest}},
       false},
  };
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Bound\n"));
  for (const BoundRow& row : rows) {
    SCOPED_TRACE(row.name);
    clear_folder(".", {"wyvo.cfg", "descript.ion", "d", long_name});
    ASSERT_TRUE(write_file("real.mp3", "real"));
    for (const Link& made : row.links) {
      ASSERT_TRUE(link(made.text, made.name));
    }
    const RunResult result = run_tool();
    EXPECT_EQ(result.out, x_report(row.tagged));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_file("real.mp3"),
              row.tagged ? "real" + standard_record("Bound") : "real");
  }
}

struct MoveRow {
  const char* name;
  std::string text;    // of the link x.mp3
  bool moved;          // a/b moves out of the folder at the walk's first ".."
  const char* tagged;  // the file that gets the record, or nullptr
};

// A ".." leads back to the folder the walk came down from, or nowhere: while
// another user moves a/b out of the folder and back, a/b's parent is outside
// for a moment, and a ".." taken from b then would climb out. Only the
// folder's own files are ever written; a ".." that comes back to the right
// folder is followed.
TEST_F(PosixLinksE2eTest, DotDotLeadsOnlyWhereTheWalkCameFrom) {
  const MoveRow rows[] = {
      {"moved out at the first ..", "a/b/../../y.mp3", true, nullptr},
      {"not moved", "a/b/../../y.mp3", false, "y.mp3"},
      {"up to a sibling", "a/b/../c/x.mp3", false, "a/c/x.mp3"},
      {"down, up and down again", "a/../a/c/x.mp3", false, "a/c/x.mp3"},
      {"a folder named ..data is a folder", "a/..data/x.mp3", false,
       "a/..data/x.mp3"},
  };
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Moved\n"));
  const std::string outside_y = outside_ + "/y.mp3";
  for (const MoveRow& row : rows) {
    SCOPED_TRACE(row.name);
    clear_folder(outside_, {});
    clear_folder(".", {"wyvo.cfg", "descript.ion"});
    std::filesystem::create_directories("a/b");
    std::filesystem::create_directories("a/c");
    std::filesystem::create_directories("a/..data");
    std::filesystem::create_directories(outside_ + "/deep");
    for (const char* file : {"y.mp3", "a/c/x.mp3", "a/..data/x.mp3"}) {
      ASSERT_TRUE(write_file(file, file));
    }
    ASSERT_TRUE(write_file(outside_y, "outside y.mp3"));
    ASSERT_TRUE(link(row.text, "x.mp3"));
    RunOptions options;
    if (row.moved) {
      options.faults = {"WYVO_MOVE_AT_UP=" + dir_ + "/a/b=" + outside_ +
                        "/deep/b"};
    }
    const RunResult result = run_tool(options);
    EXPECT_EQ(result.out, x_report(row.tagged != nullptr));
    EXPECT_EQ(read_file(outside_y), "outside y.mp3");
    for (const char* file : {"y.mp3", "a/c/x.mp3", "a/..data/x.mp3"}) {
      const bool tagged =
          row.tagged != nullptr && std::string(row.tagged) == file;
      EXPECT_EQ(read_file(file),
                tagged ? file + standard_record("Moved") : std::string(file))
          << file;
    }
    EXPECT_TRUE(std::filesystem::is_directory("a/b")) << "moved back";
  }
}

// The same race made by a second process that moves a/b out and back in a
// loop while the tool walks the link again and again: whatever each walk
// meets, nothing outside the folder is written. A fixed number of runs; a
// run fails only by a write outside.
TEST_F(PosixLinksE2eTest, FolderMovingInALoopNeverLeadsAWriteOutside) {
  std::filesystem::create_directories("a/b");
  std::filesystem::create_directories(outside_ + "/deep");
  ASSERT_TRUE(write_file("y.mp3", "inside"));
  const std::string outside_y = outside_ + "/y.mp3";
  ASSERT_TRUE(write_file(outside_y, "outside y.mp3"));
  ASSERT_TRUE(link("a/b/../../y.mp3", "x.mp3"));
  std::string list;
  for (int i = 0; i < 200; ++i) list += "x.mp3 Raced\n";
  ASSERT_TRUE(write_file("descript.ion", list));
  const std::string in = dir_ + "/a/b";
  const std::string out = outside_ + "/deep/b";
  const pid_t mover = ::fork();
  ASSERT_GE(mover, 0);
  if (mover == 0) {
    for (;;) {
      std::ignore = ::rename(in.c_str(), out.c_str());
      std::ignore = ::rename(out.c_str(), in.c_str());
    }
  }
  for (int run = 0; run < 10; ++run) std::ignore = run_tool();
  ::kill(mover, SIGKILL);
  ::waitpid(mover, nullptr, 0);
  if (!std::filesystem::exists(in)) std::filesystem::rename(out, in);
  EXPECT_EQ(read_file(outside_y), "outside y.mp3");
}

// Whether this file system gives a removed folder's inode number to a
// folder made next, as ext4 does: only there can a folder be remade. Other
// tests making folders meanwhile may take the number, so a few tries.
bool reuses_folder_numbers(const std::string& under) {
  bool reused = false;
  for (int round = 0; round < 20 && !reused; ++round) {
    const std::string first = under + "/probe";
    struct stat was {};
    if (::mkdir(first.c_str(), 0755) != 0 || ::stat(first.c_str(), &was) != 0)
      return false;
    std::ignore = ::rmdir(first.c_str());
    for (int i = 0; i < REMAKE_TRIES && !reused; ++i) {
      const std::string next = under + "/probe" + std::to_string(i);
      struct stat now {};
      reused = ::mkdir(next.c_str(), 0755) == 0 &&
               ::stat(next.c_str(), &now) == 0 && now.st_ino == was.st_ino;
    }
    std::filesystem::remove_all(under);
    std::filesystem::create_directory(under);
  }
  return reused;
}

// Every file y.mp3 under `folder` still holds what the remaker put there.
void expect_no_y_written(const std::string& folder) {
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename() == "y.mp3") {
      EXPECT_EQ(read_file(entry.path().string()), "outside y.mp3")
          << entry.path();
    }
  }
}

constexpr const char* NO_REUSE =
    "this file system never gives a removed folder's inode number to a new "
    "folder, so no folder on a link's way can be remade";

// Another user who owns the folders on the way removes the folder the walk
// came down from and makes one outside that gets its inode number: the ".."
// back lands there with the identity the walk recorded. The walk holds every
// folder above the one it is in, so the number is never free: "not found",
// and nothing outside is written. Also a ".." back to the start folder
// itself, its way moved out meanwhile.
TEST_F(PosixLinksE2eTest, RemadeFolderOnTheWayLeadsNoWriteOutside) {
  if (!reuses_folder_numbers(outside_)) GTEST_SKIP() << NO_REUSE;
  const struct {
    const char* name;
    const char* text;
    std::string fault;
  } rows[] = {
      {"a remade at the .. from a/b", "a/b/../y.mp3",
       "WYVO_REMAKE_AT_UP=" + dir_ + "/a/b=" + outside_},
      {"a moved out at the .. back to the start", "a/../y.mp3",
       "WYVO_MOVE_AT_UP=" + dir_ + "/a=" + outside_ + "/deep/a"},
  };
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Moved\n"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    clear_folder(outside_, {});
    clear_folder(".", {"wyvo.cfg", "descript.ion"});
    std::filesystem::create_directories("a/b");
    std::filesystem::create_directories(outside_ + "/deep");
    ASSERT_TRUE(write_file(outside_ + "/deep/y.mp3", "outside y.mp3"));
    ASSERT_TRUE(write_file("a/y.mp3", "a/y.mp3"));
    ASSERT_TRUE(link(row.text, "x.mp3"));
    const RunResult result = run_tool({.faults = {row.fault}});
    EXPECT_EQ(result.out, x_report(false));
    expect_no_y_written(outside_);
  }
}

// The same made by a second process in a loop while the tool walks a way
// that goes down and up many times: a fixed number of runs, failing only on
// a write outside.
TEST_F(PosixLinksE2eTest, FoldersRemadeInALoopNeverLeadAWriteOutside) {
  if (!reuses_folder_numbers(outside_)) GTEST_SKIP() << NO_REUSE;
  std::filesystem::create_directories("a/b/c");
  std::string text = "a/b/";
  for (int i = 0; i < 500; ++i) text += "c/../";
  ASSERT_TRUE(link(text + "../y.mp3", "x.mp3"));
  ASSERT_TRUE(write_file("a/y.mp3", "inside"));
  std::string list;
  for (int i = 0; i < 100; ++i) list += "x.mp3 Raced\n";
  ASSERT_TRUE(write_file("descript.ion", list));
  const std::string b = dir_ + "/a/b";
  const pid_t remaker = ::fork();
  ASSERT_GE(remaker, 0);
  if (remaker == 0) {
    for (int round = 0;; ++round) {
      const std::string made = remake_parent_outside(
          b, outside_, "outside y.mp3", "r" + std::to_string(round) + "-");
      if (made.empty()) ::_exit(1);
      // A while there, as a patient remaker would leave it.
      ::usleep(2000);
      // Back in: a new folder a, with b in it and a's y.mp3.
      std::ignore = ::mkdir((dir_ + "/a").c_str(), 0755);
      std::ignore = ::rename((made + "/b").c_str(), b.c_str());
      if (std::FILE* y = std::fopen((dir_ + "/a/y.mp3").c_str(), "wb")) {
        std::fclose(y);
      }
    }
  }
  for (int run = 0; run < 10; ++run) std::ignore = run_tool();
  ::kill(remaker, SIGKILL);
  int status = 0;
  ::waitpid(remaker, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the remaker stopped by itself";
  expect_no_y_written(outside_);
}

// Every folder a walk holds is let go when the walk ends: 200 links through
// folders, each walked, under a limit of 32 descriptors, are all tagged.
TEST_F(PosixLinksE2eTest, WalksLeaveNoFolderHeld) {
  std::filesystem::create_directories("in/deep/er");
  std::string list;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "l" + std::to_string(i) + ".mp3";
    const std::string target =
        "in/deep/er/../er/t" + std::to_string(i) + ".mp3";
    ASSERT_TRUE(write_file(target, "t"));
    ASSERT_TRUE(link(target, name));
    list += name + " Held\n";
  }
  ASSERT_TRUE(write_file("descript.ion", list));
  const RunResult result = run_tool({.open_files_limit = 32});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out.find("Skip"), std::string::npos) << result.out;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(read_file("in/deep/er/t" + std::to_string(i) + ".mp3"),
              "t" + standard_record("Held"))
        << i;
  }
}

// What a link leads to is judged from the held final step, before anything
// is opened: a device (a tape rewinds when closed), a FIFO or a folder is
// never opened for reading or writing.
TEST_F(PosixLinksE2eTest, LinkToAnythingButAFileIsNotOpened) {
  if (!have_program("strace")) GTEST_SKIP() << "needs strace (Debian: strace)";
  ASSERT_EQ(::mkdir("in", 0755), 0);
  ASSERT_EQ(::mkfifo("in/fifo", 0600), 0);
  ASSERT_EQ(::mkdir("in/folder", 0755), 0);
  std::vector<std::pair<std::string, std::string>> targets = {
      {"in/fifo", "fifo"},
      {"in/folder", "folder"},
  };
  // A device of the folder's own (as /dev/zero), where one can be made.
  if (::mknod("in/zero", S_IFCHR | 0666, makedev(1, 5)) == 0) {
    targets.emplace_back("in/zero", "zero");
  }
  ASSERT_TRUE(write_file("descript.ion", "x.mp3 Linked\n"));
  const FileRemovedAtEnd trace_log(dir_ + "-opens.log");
  const std::string& log = trace_log.path;
  for (const auto& [target, last] : targets) {
    SCOPED_TRACE(target);
    std::remove("x.mp3");
    ASSERT_TRUE(link(target, "x.mp3"));
    const RunResult result =
        run_tool({.trace_to = log, .trace_calls = "open,openat"});
    EXPECT_EQ(result.out, x_report(false));
    std::istringstream opens(read_file(log));
    int held = 0;
    for (std::string line; std::getline(opens, line);) {
      if (line.find("\"" + last + "\"") == std::string::npos) continue;
      EXPECT_NE(line.find("O_PATH"), std::string::npos) << line;
      ++held;
    }
    EXPECT_GT(held, 0) << "the walk reached it";
  }
}

// What an input's link leads to.
enum class AtEnd { File, Fifo, Folder, Nothing };

struct InputLinkRow {
  const char* name;
  const char* input;   // wyvo.cfg or descript.ion: made as a link
  std::string target;  // the link's text; {out} is the folder outside
  bool theirs;         // the link is the other user's
  AtEnd at_end;
  std::string err{};  // for a refused link
};

void PosixLinksE2eTest::set_up_input_link(const InputLinkRow& row,
                                          const std::string& settings) const {
  clear_folder(outside_, {});
  clear_folder(".", {});
  ASSERT_TRUE(write_file("wyvo.cfg", settings));
  ASSERT_TRUE(write_file("descript.ion", ""));
  std::filesystem::remove(row.input);
  // An input in other case is found only when none has the exact name.
  if (std::string(row.input) == "DESCRIPT.ION") {
    std::filesystem::remove("descript.ion");
  }
  const std::string target = expand(row.target);
  const std::filesystem::path end(target);
  if (row.at_end != AtEnd::Nothing) {
    std::filesystem::create_directories(end.parent_path());
  }
  if (row.at_end == AtEnd::File) {
    ASSERT_TRUE(write_file(
        target, std::string(row.input) == "wyvo.cfg" ? settings : ""));
  } else if (row.at_end == AtEnd::Fifo) {
    ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
  } else if (row.at_end == AtEnd::Folder) {
    ASSERT_EQ(::mkdir(target.c_str(), 0777), 0);
  }
  ASSERT_TRUE(link(target, row.input, row.theirs ? OTHER_USER : ::geteuid()));
}

void PosixLinksE2eTest::input_link_rows(bool root_rows) const {
  const std::string settings = read_file("wyvo.cfg");
  // Links followed: the run reads the input they lead to.
  const InputLinkRow followed[] = {
      {"settings: root's link to a settings file elsewhere", "wyvo.cfg",
       "{out}/common/wyvo.cfg", false, AtEnd::File},
      {"list: root's link to a list in other case elsewhere", "descript.ion",
       "{out}/lists/DESCRIPT.ION", false, AtEnd::File},
      {"list in other case: own link to a list elsewhere", "DESCRIPT.ION",
       "{out}/lists/descript.ion", false, AtEnd::File},
  };
  for (const InputLinkRow& row : followed) {
    SCOPED_TRACE(row.name);
    if (row.theirs != root_rows) continue;
    set_up_input_link(row, settings);
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, report("", 0));
    EXPECT_EQ(result.exit_status, 0);
  }
  const InputLinkRow refused[] = {
      {"settings: other user's link to root's file", "wyvo.cfg",
       "{out}/wyvo.cfg", true, AtEnd::File,
       "Error open wyvo.cfg: Permission denied\n"},
      {"list: other user's link to root's file", "descript.ion",
       "{out}/descript.ion", true, AtEnd::File,
       "Error open descript.ion: Permission denied\n"},
      {"settings: own link to a file of another name", "wyvo.cfg",
       "{out}/credentials", false, AtEnd::File,
       "Error open wyvo.cfg: Permission denied\n"},
      {"list: own link to a FIFO of that name", "descript.ion",
       "{out}/descript.ion", false, AtEnd::Fifo,
       "Error open descript.ion: Permission denied\n"},
      {"list: own link to a folder of that name", "descript.ion",
       "{out}/descript.ion", false, AtEnd::Folder,
       "Error open descript.ion: Permission denied\n"},
      {"settings: link loop", "wyvo.cfg", "wyvo.cfg", false, AtEnd::Nothing,
       "Error open wyvo.cfg: Too many levels of symbolic links\n"},
      {"list: dangling link", "descript.ion", "nowhere", false, AtEnd::Nothing,
       "Error open descript.ion: No such file or directory\n"},
      // procfs's links stand for objects, not for their texts.
      {"settings: link through /proc/self", "wyvo.cfg",
       "/proc/self/cwd/common/wyvo.cfg", false, AtEnd::File,
       "Error open wyvo.cfg: Permission denied\n"},
  };
  for (const InputLinkRow& row : refused) {
    SCOPED_TRACE(row.name);
    if (row.theirs != root_rows) continue;
    set_up_input_link(row, settings);
    const RunResult result = run_tool();
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.out, banner());
    EXPECT_EQ(result.exit_status, 1);
  }
}

TEST_F(PosixLinksE2eTest, InputFilesAreLinkedOnlyThroughTheirOwners) {
  input_link_rows(false);
}

TEST_F(PosixLinksE2eTest, InputFilesLinkedByOtherUsersAreRefused) {
  if (!can_give_away()) {
    GTEST_SKIP() << "gives links to another user: needs root";
  }
  input_link_rows(true);
}

struct SwapRow {
  const char* name;
  bool input;          // the settings file, else a listed MP3 file
  bool symbolic_link;  // what is swapped in: a symbolic or a hard link
};

// A file swapped in between the check of the chain and the open is not the
// file that was checked: it is refused, and left alone. The listed file is
// "not found", the input "Permission denied", whatever was swapped in.
TEST_F(PosixLinksE2eTest, FileSwappedInAfterTheCheckIsRefused) {
  const SwapRow rows[] = {
      {"MP3, a hard link swapped in", false, false},
      {"MP3, a symbolic link swapped in", false, true},
      {"settings, a hard link swapped in", true, false},
      {"settings, a symbolic link swapped in", true, true},
  };
  const std::string settings = read_file("wyvo.cfg");
  for (const SwapRow& row : rows) {
    SCOPED_TRACE(row.name);
    clear_folder(outside_, {});
    clear_folder(".", {});
    const std::string victim = outside_file("victim");
    ASSERT_EQ(::mkdir("common", 0755), 0);
    // The checked file, and the decoy renamed over it just before its open.
    const std::string checked = row.input ? "WYVO.CFG" : "real.mp3";
    ASSERT_TRUE(write_file("common/" + checked, row.input ? settings : "real"));
    ASSERT_TRUE(row.symbolic_link
                    ? link(victim, "common/decoy")
                    : ::link(victim.c_str(), "common/decoy") == 0);
    if (row.input) {
      ASSERT_TRUE(link("common/" + checked, "wyvo.cfg"));
      ASSERT_TRUE(write_file("descript.ion", ""));
    } else {
      ASSERT_TRUE(write_file("wyvo.cfg", settings));
      ASSERT_TRUE(link("common/" + checked, "x.mp3"));
      ASSERT_TRUE(write_file("descript.ion", "x.mp3 Swapped\n"));
    }
    const RunResult result =
        run_tool({.faults = {"WYVO_SWAP_BEFORE_OPEN=" + checked + "=decoy"}});
    if (row.input) {
      EXPECT_EQ(result.out, banner());
      EXPECT_EQ(result.err, "Error open wyvo.cfg: Permission denied\n");
      EXPECT_EQ(result.exit_status, 1);
    } else {
      EXPECT_EQ(result.out, x_report(false));
    }
    EXPECT_EQ(read_file(victim), "outside victim");
  }
}

class WindowsLinksE2eTest : public StandardSettingsTest {};

// wyvo.exe writes a listed file only where it lies in the folder or below:
// wine resolves a Unix link on the Unix side, and the file's final path then
// names its target, as Windows names that of an NTFS link or a junction.
TEST_F(WindowsLinksE2eTest, LinksOutOfTheFolderAreNotFollowed) {
  ASSERT_TRUE(windows_tool()) << "a test of wyvo.exe";
  const std::string outside = dir_ + "-outside";
  std::filesystem::remove_all(outside);
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories("disc2");
  const std::string self = std::filesystem::path(dir_).filename().string();
  ASSERT_TRUE(write_file(outside + "/v.mp3", "outside v"));
  ASSERT_TRUE(write_file(outside + "/w.mp3", "outside w"));
  ASSERT_TRUE(write_file("disc2/in.mp3", "in"));
  ASSERT_EQ(::symlink(("../" + self + "-outside/v.mp3").c_str(), "out.mp3"), 0);
  ASSERT_EQ(::symlink((outside + "/w.mp3").c_str(), "abs.mp3"), 0);
  ASSERT_EQ(::symlink("disc2/in.mp3", "in.mp3"), 0);
  ASSERT_TRUE(
      write_file("descript.ion", "out.mp3 Out\nabs.mp3 Abs\nin.mp3 In\n"));
  const RunResult result = run_tool();
  EXPECT_EQ(read_file(outside + "/v.mp3"), "outside v");
  EXPECT_EQ(read_file(outside + "/w.mp3"), "outside w");
  std::filesystem::remove_all(outside);
  EXPECT_EQ(result.out, report("out.mp3\nSkip file out.mp3 (not found)\n"
                               "abs.mp3\nSkip file abs.mp3 (not found)\n"
                               "in.mp3\n",
                               3));
  EXPECT_EQ(read_file("disc2/in.mp3"), "in" + standard_record("In"));
}

// Where the file lies is compared exactly: a folder beside the album whose
// name differs in letter case alone, or in its last letter, is another
// folder (the file IDs tell the first apart), and a link there is not
// followed. The album is named on the command line.
TEST_F(WindowsLinksE2eTest, SiblingsOfOtherCaseOrLastLetterAreOutside) {
  ASSERT_TRUE(windows_tool()) << "a test of wyvo.exe";
  for (const char* folder : {"album/disc", "ALBUM", "albun"}) {
    std::filesystem::create_directories(folder);
  }
  std::filesystem::copy_file("wyvo.cfg", "album/wyvo.cfg");
  ASSERT_TRUE(write_file("ALBUM/case.mp3", "other case"));
  ASSERT_TRUE(write_file("albun/letter.mp3", "last letter"));
  ASSERT_TRUE(write_file("album/disc/in.mp3", "in"));
  ASSERT_EQ(::symlink("../ALBUM/case.mp3", "album/case.mp3"), 0);
  ASSERT_EQ(::symlink("../albun/letter.mp3", "album/letter.mp3"), 0);
  ASSERT_EQ(::symlink("disc/in.mp3", "album/in.mp3"), 0);
  ASSERT_TRUE(write_file("album/descript.ion",
                         "case.mp3 Case\nletter.mp3 Letter\nin.mp3 In\n"));
  const RunResult result = run_tool({.args = {"album"}});
  EXPECT_EQ(read_file("ALBUM/case.mp3"), "other case");
  EXPECT_EQ(read_file("albun/letter.mp3"), "last letter");
  EXPECT_EQ(result.out, banner() + "Folder album\n" + standard_summary() +
                            "case.mp3\nSkip file case.mp3 (not found)\n"
                            "letter.mp3\nSkip file letter.mp3 (not found)\n"
                            "in.mp3\n" +
                            total(3));
  EXPECT_EQ(read_file("album/disc/in.mp3"), "in" + standard_record("In"));
}

}  // namespace
}  // namespace wyvo::testing
