// The platform seam on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace wyvo::platform {
namespace {

// Never block on a FIFO or device, never make a terminal ours.
constexpr int UPDATE_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// An input that is a FIFO is read as it comes, as any reader of it would.
constexpr int INPUT_FLAGS = O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
// As the system: a path that meets more links than this is a loop.
constexpr int MAX_LINKS = 40;

// Owns one descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) std::ignore = ::close(fd_);
  }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

bool is_regular_file(const struct stat& status) {
  return S_ISREG(status.st_mode);
}

FileIdentity identity_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

// Where resolving a symbolic link by hand has led: the entry `name` of the
// held folder, itself held (O_PATH), and its status.
struct Reached {
  Fd folder;
  std::string name;
  Fd entry;
  struct stat status {};
};

// Splits a link's text into its components, in front of those still to go.
// A text that ends in '/' leaves an empty last component: what it names must
// be a folder.
void push_components(std::string_view text, std::deque<std::string>& rest) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  rest.insert(rest.begin(), parts.begin(), parts.end());
}

// Follows the symbolic link `name` of the current folder one component at a
// time, holding every step open, so that a link's owner and its text come
// from the same link whatever is renamed meanwhile. Every link met must
// belong to root or to the owner of the entry reached; else EACCES. Returns
// false with errno set when the path cannot be followed.
bool resolve_link(const char* name, Reached& reached) {
  Fd folder(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return false;
  std::deque<std::string> rest{name};
  std::vector<uid_t> link_owners;
  while (!rest.empty()) {
    std::string component = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    // An empty last component (a text that ends in '/') is the folder
    // itself, already known to be one.
    // (cppcheck follows only the first turn, before any link was read.)
    if (component.empty()) {
      if (!last) continue;  // cppcheck-suppress knownConditionTrueFalse
      component.push_back('.');
    }
    // cppcheck-suppress knownConditionTrueFalse
    if (component == "." && !last) continue;
    Fd entry(::openat(folder.get(), component.c_str(),
                      O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (entry.get() < 0 || ::fstat(entry.get(), &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) {
      if (static_cast<int>(link_owners.size()) == MAX_LINKS) {
        errno = ELOOP;
        return false;
      }
      link_owners.push_back(status.st_uid);
      char text[PATH_MAX];
      const ssize_t length = ::readlinkat(entry.get(), "", text, sizeof text);
      if (length < 0) return false;
      if (length == 0 || length == static_cast<ssize_t>(sizeof text)) {
        errno = length == 0 ? ENOENT : ENAMETOOLONG;
        return false;
      }
      const std::string_view target(text, static_cast<std::size_t>(length));
      push_components(target, rest);
      if (target.front() == '/') {
        folder = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0) return false;
      }
      continue;
    }
    if (last) {
      reached.folder = std::move(folder);
      reached.name = std::move(component);
      reached.entry = std::move(entry);
      reached.status = status;
      break;
    }
    if (!S_ISDIR(status.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    folder = std::move(entry);
  }
  const bool owners_match = std::ranges::all_of(link_owners, [&](uid_t owner) {
    return owner == 0 || owner == reached.status.st_uid;
  });
  if (!owners_match) errno = EACCES;
  return owners_match;
}

// A file opened by open_following_links, or why not (errno set).
struct Opening {
  Fd file;
  // A link the rule refuses, or a file swapped in between the check and the
  // open (errno EACCES), as against the system's own failures.
  bool refused = false;
  bool stated = false;  // `status` is the open file's already
  struct stat status {};
};

// Opens `name` with `flags` (which hold O_NOFOLLOW), following a symbolic link
// only under the link rule. With `regular_only`, anything but a regular file
// reached through a link is ENOENT, and is not opened.
Opening open_following_links(const char* name, int flags, bool regular_only) {
  Opening opening;
  opening.file = Fd(::open(name, flags));
  if (opening.file.get() >= 0 || errno != ELOOP) return opening;

  Reached reached;
  if (!resolve_link(name, reached)) {
    opening.refused = errno == EACCES;
    return opening;
  }
  if (regular_only && !is_regular_file(reached.status)) {
    errno = ENOENT;
    return opening;
  }
  Fd file(::openat(reached.folder.get(), reached.name.c_str(), flags));
  if (file.get() < 0) {
    // Renamed to a link meanwhile: not the file that was checked.
    opening.refused = errno == ELOOP;
    if (opening.refused) errno = EACCES;
    return opening;
  }
  if (::fstat(file.get(), &opening.status) != 0) return opening;
  if (identity_of(opening.status) != identity_of(reached.status)) {
    opening.refused = true;
    errno = EACCES;
    return opening;
  }
  opening.stated = true;
  opening.file = std::move(file);
  return opening;
}

// The status of an opened file, asking the system only when the opening has
// not already.
bool status_of(Opening& opening) {
  return opening.stated || ::fstat(opening.file.get(), &opening.status) == 0;
}

char fold_letter(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a')
                                    : byte;
}

bool same_but_for_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_letter(a[i]) != fold_letter(b[i])) return false;
  }
  return true;
}

// The one entry of the current folder named `name` but for ASCII letter case.
// Returns false with `error` set when there is none (ENOENT, also when the
// folder cannot be listed) or more than one (CASE_AMBIGUOUS).
bool find_case_variant(const char* name, std::string& found, OpenError& error) {
  error = ENOENT;
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return false;
  int matches = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (same_but_for_case(entry->d_name, name)) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(folder);
  if (matches > 1) error = CASE_AMBIGUOUS;
  return matches == 1;
}

// A closed standard descriptor would be handed to the next file opened, and
// the report would then be written into it: park /dev/null there instead.
// No test can show that fault today: the two inputs are opened first and
// held for the whole run, so they take any closed descriptor among 0 to 2
// (read-only, where the report's writes fail harmlessly) and no MP3 file can
// land on one. This keeps it so whatever the order of opens becomes.
void keep_standard_descriptors_open() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int parked = ::open("/dev/null", O_RDWR);
      if (parked != fd && parked >= 0) std::ignore = ::close(parked);
    }
  }
}

}  // namespace

bool set_up_console() {
  keep_standard_descriptors_open();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Elsewhere than on a terminal the report is written in blocks of the
  // stream's own size (the file system's block size), and exit() writes
  // whatever is left.
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  std::setvbuf(stdout, nullptr, terminal ? _IOLBF : _IOFBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return terminal;
}

const char* error_text(OpenError error) {
  if (error == CASE_AMBIGUOUS) {
    return "more than one name differs only in letter case";
  }
  return std::strerror(error);
}

UpdateFile open_for_update(const char* name, NameCoding /*coding*/) {
  UpdateFile update;
  Opening opening = open_following_links(name, O_RDWR | UPDATE_FLAGS, true);
  if (opening.file.get() < 0) {
    if (opening.refused) return update;
    // A regular file that can still be read is one we may not write;
    // anything else is not there for us.
    Opening readable =
        open_following_links(name, O_RDONLY | UPDATE_FLAGS, true);
    if (readable.file.get() >= 0 && status_of(readable) &&
        is_regular_file(readable.status)) {
      update.status = OpenStatus::NotWritable;
    }
    return update;
  }
  if (!status_of(opening) || !is_regular_file(opening.status)) return update;
  update.status = OpenStatus::Opened;
  update.handle = opening.file.release();
  update.identity = identity_of(opening.status);
  update.length = opening.status.st_size;
  return update;
}

bool read_at(int handle, std::span<unsigned char> bytes, std::int64_t offset) {
  return ::pread(handle, bytes.data(), bytes.size(), offset) ==
         static_cast<ssize_t>(bytes.size());
}

bool write_at(int handle, std::span<const unsigned char> bytes,
              std::int64_t offset) {
  return ::pwrite(handle, bytes.data(), bytes.size(), offset) ==
         static_cast<ssize_t>(bytes.size());
}

bool truncate_to(int handle, std::int64_t length) {
  return ::ftruncate(handle, length) == 0;
}

bool close_file(int handle) {
  // On Linux the descriptor is gone even when close fails: never retry it.
  return ::close(handle) == 0;
}

InputOpen open_input(const char* name) {
  InputOpen input;
  int fd = open_following_links(name, INPUT_FLAGS, false).file.release();
  if (fd < 0 && errno == ENOENT) {
    // Only when no entry has exactly this name: a dangling link still wins.
    struct stat status {};
    if (::lstat(name, &status) != 0 && errno == ENOENT) {
      std::string variant;
      if (!find_case_variant(name, variant, input.error)) return input;
      fd = open_following_links(variant.c_str(), INPUT_FLAGS, false)
               .file.release();
    } else {
      errno = ENOENT;
    }
  }
  if (fd < 0) {
    input.error = errno;
    return input;
  }
  input.file = ::fdopen(fd, "r");
  if (input.file == nullptr) {
    input.error = errno;
    std::ignore = ::close(fd);
  }
  return input;
}

}  // namespace wyvo::platform
