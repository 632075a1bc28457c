// The platform seam on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/text.h"
#include "platform/platform.h"

namespace wyvo::platform {

bool close_handle(NativeHandle handle) {
  // On Linux the descriptor is gone even when close fails: never retry it.
  return ::close(static_cast<int>(handle)) == 0;
}

namespace {

// Never block on a FIFO or device, never make a terminal ours.
constexpr int LISTED_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// An input that is a FIFO is read as it comes, as any reader of it would.
constexpr int INPUT_FLAGS = O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
// A step of a walk is held, not opened: nothing of it is read or written.
constexpr int HOLD_FLAGS = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// As the system: a path that meets more links than this is a loop.
constexpr int MAX_LINKS = 40;
// However the links are written, a walk takes no more steps than this.
constexpr int MAX_COMPONENTS = 1024;
// ST_NOSYMFOLLOW in statfs's f_flags (Linux 5.10): the mount follows no
// symbolic links, and neither does the tool.
constexpr unsigned long NO_LINK_FOLLOWING = 0x2000;

using Status = struct stat;

int fd_of(const File& file) { return static_cast<int>(file.get()); }

// Opens `name` of `folder`: the file, or the error that kept it shut.
struct Opening {
  File file;
  int error = 0;
};
Opening open_at(int folder, const char* name, int flags) {
  Opening opening{File(::openat(folder, name, flags))};
  if (!opening.file.is_open()) opening.error = errno;
  return opening;
}

int status_of(const File& file, Status& status) {
  return ::fstat(fd_of(file), &status) == 0 ? 0 : errno;
}

FileIdentity identity_of(const Status& status) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.index = static_cast<std::uint64_t>(status.st_ino);
  return identity;
}

// A name that ends in ".mp3", any case: the kind of file a link to an MP3
// name must reach (not ".mp3rc").
bool ends_in_mp3(std::string_view name) {
  return name.size() >= MP3_EXTENSION.size() &&
         holds_mp3_extension_at(name, name.size() - MP3_EXTENSION.size());
}

// One component of a path: at most NAME_MAX bytes and a NUL.
struct Component {
  std::array<char, NAME_MAX + 1> bytes{};
  std::size_t size = 0;

  [[nodiscard]] std::string_view view() const { return {bytes.data(), size}; }
  void assign(std::string_view text) {
    std::memcpy(bytes.data(), text.data(), text.size());
    size = text.size();
    bytes[size] = '\0';
  }
};

// What a walk has still to take: components separated by '/', in one
// buffer of PATH_MAX bytes (ENAMETOOLONG past it). A link's text goes in
// front of what is left.
class PathRest {
 public:
  [[nodiscard]] bool done() const { return done_; }

  [[nodiscard]] int put_in_front(std::string_view text) {
    const std::size_t left = done_ ? 0 : end_ - begin_;
    const std::size_t joint = done_ ? 0 : 1;
    if (text.size() + joint + left > bytes_.size()) return ENAMETOOLONG;
    std::memmove(bytes_.data() + text.size() + joint, bytes_.data() + begin_,
                 left);
    std::memcpy(bytes_.data(), text.data(), text.size());
    if (joint != 0) bytes_[text.size()] = '/';
    begin_ = 0;
    end_ = text.size() + joint + left;
    done_ = false;
    return 0;
  }

  // Takes the next component; afterwards done() says it was the last. An
  // empty one stands between two slashes, or after a final one.
  [[nodiscard]] int take(Component& component) {
    const std::string_view rest(bytes_.data() + begin_, end_ - begin_);
    const std::size_t slash = rest.find('/');
    const std::size_t size =
        slash == std::string_view::npos ? rest.size() : slash;
    if (size > NAME_MAX) return ENAMETOOLONG;
    component.assign({rest.data(), size});
    done_ = slash == std::string_view::npos;
    begin_ += done_ ? size : size + 1;
    return 0;
  }

 private:
  std::array<char, PATH_MAX> bytes_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool done_ = true;
};

// Where a walk has led: the entry `name` of `folder`, itself held, and its
// status; and the owners of the links met on the way. A walk that stays
// beneath its start takes no absolute link text and no ".." above the folder
// it started in; `depth` counts the folders it has gone down since, and
// `way_down` holds which folder it held at each depth, so that a ".." is
// taken only when it leads back to that folder: one renamed meanwhile has
// another parent now, which may lie anywhere.
struct Walk {
  File folder;
  Component name;
  File entry;
  Status status{};
  // One slot more than the bound: a bound taken one too far shows as a 41st
  // link followed, not as a write past the owners.
  std::array<uid_t, MAX_LINKS + 1> link_owners{};
  int links = 0;
  bool stays_beneath = false;
  int depth = 0;
  // A walk takes at most MAX_COMPONENTS steps, so goes no deeper.
  std::array<FileIdentity, MAX_COMPONENTS + 1> way_down{};
};

// Whether the text of the held link may be followed at all: not on a mount
// that follows no links (an administrator's way to neutralise them on shared
// media), and not on procfs, whose links stand for objects, not for texts.
bool link_text_may_be_followed(const File& link) {
  struct statfs file_system {};
  return ::fstatfs(fd_of(link), &file_system) == 0 &&
         (file_system.f_flags & NO_LINK_FOLLOWING) == 0 &&
         file_system.f_type != PROC_SUPER_MAGIC;
}

// The link rule, for a walk that met links. The owner of a link says who
// wrote its text, not who put it before this run (whoever unpacked an
// archive or mounted a disk owns its links), so a link must also lead to a
// file of the kind its name promises: a regular file whose own name is
// `same_name` but for ASCII case, or, without one, ends in ".mp3". And every
// link met must belong to root or to the owner of that file.
bool follows_link_rule(const Walk& walk, const char* same_name) {
  if (!S_ISREG(walk.status.st_mode)) return false;
  if (same_name != nullptr ? !same_but_for_case(walk.name.view(), same_name)
                           : !ends_in_mp3(walk.name.view())) {
    return false;
  }
  for (int i = 0; i < walk.links; ++i) {
    const uid_t owner = walk.link_owners[static_cast<std::size_t>(i)];
    if (owner != 0 && owner != walk.status.st_uid) return false;
  }
  return true;
}

// Takes in the held link `link`: its owner, and its text in front of `rest`.
int take_link(const File& link, const Status& status, PathRest& rest,
              Walk& walk) {
  if (walk.links == MAX_LINKS) return ELOOP;
  if (!link_text_may_be_followed(link)) return EACCES;
  walk.link_owners[static_cast<std::size_t>(walk.links++)] = status.st_uid;
  std::array<char, PATH_MAX> text{};
  const ssize_t length =
      ::readlinkat(fd_of(link), "", text.data(), text.size());
  if (length < 0) return errno;
  if (length == 0) return ENOENT;
  if (length == static_cast<ssize_t>(text.size())) return ENAMETOOLONG;
  if (text[0] == '/' && walk.stays_beneath) return EACCES;
  if (text[0] == '/') {
    Opening root = open_at(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root.error != 0) return root.error;
    walk.folder = std::move(root.file);
  }
  return rest.put_in_front({text.data(), static_cast<std::size_t>(length)});
}

// Follows the name `name` of the current folder one component at a time,
// holding every step, so that a link's owner and text, and what it leads
// to, come from the same entries whatever is renamed meanwhile. Returns 0
// once `walk` holds the entry reached, else the error.
int walk_to(const char* name, Walk& walk) {
  Opening start = open_at(AT_FDCWD, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (start.error != 0) return start.error;
  walk.folder = std::move(start.file);
  if (walk.stays_beneath) {
    Status folder{};
    if (const int error = status_of(walk.folder, folder)) return error;
    walk.way_down[0] = identity_of(folder);
  }
  PathRest rest;
  if (const int error = rest.put_in_front(name)) return error;
  Component component;
  for (int steps = 0; !rest.done();) {
    if (const int error = rest.take(component)) return error;
    const bool last = rest.done();
    // An empty last component (a text that ends in '/') is the folder
    // itself, which must then be all that is reached.
    if (component.size == 0 && last) component.assign(".");
    if (component.size == 0 || (component.view() == "." && !last)) continue;
    if (++steps > MAX_COMPONENTS) return ELOOP;
    const bool up = component.view() == "..";
    if (up && walk.stays_beneath && walk.depth == 0) return EACCES;

    Opening entry =
        open_at(fd_of(walk.folder), component.bytes.data(), HOLD_FLAGS);
    Status status{};
    if (entry.error != 0) return entry.error;
    if (const int error = status_of(entry.file, status)) return error;
    if (S_ISLNK(status.st_mode)) {
      if (const int error = take_link(entry.file, status, rest, walk)) {
        return error;
      }
    } else if (last) {
      walk.name = component;
      walk.entry = std::move(entry.file);
      walk.status = status;
    } else if (S_ISDIR(status.st_mode)) {
      walk.depth += up ? -1 : 1;
      if (walk.stays_beneath) {
        const auto depth = static_cast<std::size_t>(walk.depth);
        // Not the folder the walk came down from: not there for this walk.
        if (up && walk.way_down[depth] != identity_of(status)) return ENOENT;
        walk.way_down[depth] = identity_of(status);
      }
      walk.folder = std::move(entry.file);
    } else {
      return ENOTDIR;
    }
  }
  return 0;
}

// A file opened by open_following_links, or why not.
struct Attempt {
  File file;
  Status status{};  // the open file's
  int error = 0;
  // The link rule said no, or the file was swapped between check and open
  // (error EACCES), as against the system's own failures.
  bool refused = false;
};

Attempt refused() {
  Attempt attempt;
  attempt.error = EACCES;
  attempt.refused = true;
  return attempt;
}

// Opens `name` with `flags` (which hold O_NOFOLLOW). A symbolic link is
// followed only under the link rule, with `same_name` as its promise, and
// only when `stays_beneath` within the current folder; what it leads to is
// opened only when that has been checked.
Attempt open_following_links(const char* name, int flags, const char* same_name,
                             bool stays_beneath) {
  Attempt attempt;
  Opening direct = open_at(AT_FDCWD, name, flags);
  if (direct.error == 0) {
    attempt.error = status_of(direct.file, attempt.status);
    if (attempt.error == 0) attempt.file = std::move(direct.file);
    return attempt;
  }
  if (direct.error != ELOOP) {
    attempt.error = direct.error;
    return attempt;
  }

  Walk walk;
  walk.stays_beneath = stays_beneath;
  if (const int error = walk_to(name, walk)) {
    if (error == EACCES) return refused();
    attempt.error = error;
    return attempt;
  }
  if (walk.links == 0 || !follows_link_rule(walk, same_name)) return refused();
  Opening file = open_at(fd_of(walk.folder), walk.name.bytes.data(), flags);
  // Renamed to a link meanwhile: not the file that was checked.
  if (file.error == ELOOP) return refused();
  if (file.error != 0) {
    attempt.error = file.error;
    return attempt;
  }
  attempt.error = status_of(file.file, attempt.status);
  if (attempt.error != 0) return attempt;
  if (identity_of(attempt.status) != identity_of(walk.status)) return refused();
  attempt.file = std::move(file.file);
  return attempt;
}

// Errors that say nothing is there to read, as against a refusal.
bool means_not_there(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case ENXIO:
    case ENODEV:
      return true;
    default:
      return false;
  }
}

// The one entry of the current folder named `name` but for ASCII letter case.
// Returns 0 with `found` set, or ENOENT when there is none (also when the
// folder cannot be listed), or CASE_AMBIGUOUS when there are several.
OpenError find_case_variant(const char* name, Component& found) {
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return ENOENT;
  int matches = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (same_but_for_case(entry->d_name, name)) {
      found.assign(entry->d_name);
      ++matches;
    }
  }
  ::closedir(folder);
  if (matches > 1) return CASE_AMBIGUOUS;
  return matches == 1 ? 0 : ENOENT;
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

ListedFile open_listed_file(const char* name, Access access,
                            NameCoding /*coding*/) {
  ListedFile listed;
  if (std::strchr(name, '/') != nullptr) return listed;
  const int mode = access == Access::ReadWrite ? O_RDWR : O_RDONLY;
  // A listed name never leads a write outside its folder.
  Attempt attempt =
      open_following_links(name, mode | LISTED_FLAGS, nullptr, true);
  if (!attempt.file.is_open()) {
    if (attempt.refused) {
      listed.status = OpenStatus::Refused;
    } else if (!means_not_there(attempt.error)) {
      listed.status = OpenStatus::Denied;
    }
    return listed;
  }
  if (!S_ISREG(attempt.status.st_mode)) return listed;
  listed.status = OpenStatus::Opened;
  listed.file = std::move(attempt.file);
  listed.identity = identity_of(attempt.status);
  listed.length = attempt.status.st_size;
  return listed;
}

bool read_at(NativeHandle handle, std::span<unsigned char> bytes,
             std::int64_t offset) {
  return ::pread(static_cast<int>(handle), bytes.data(), bytes.size(),
                 offset) == static_cast<ssize_t>(bytes.size());
}

bool write_at(NativeHandle handle, std::span<const unsigned char> bytes,
              std::int64_t offset) {
  return ::pwrite(static_cast<int>(handle), bytes.data(), bytes.size(),
                  offset) == static_cast<ssize_t>(bytes.size());
}

bool truncate_to(NativeHandle handle, std::int64_t length) {
  return ::ftruncate(static_cast<int>(handle), length) == 0;
}

std::int64_t length_of(NativeHandle handle) {
  Status status{};
  return ::fstat(static_cast<int>(handle), &status) == 0 ? status.st_size : -1;
}

InputOpen open_input(const char* name) {
  InputOpen input;
  // An input is only read: one settings file may serve many folders.
  Attempt attempt = open_following_links(name, INPUT_FLAGS, name, false);
  Status entry{};
  // Only when no entry has exactly this name: a dangling link still wins.
  if (attempt.error == ENOENT && ::lstat(name, &entry) != 0 &&
      errno == ENOENT) {
    Component variant;
    input.error = find_case_variant(name, variant);
    if (input.error != 0) return input;
    attempt =
        open_following_links(variant.bytes.data(), INPUT_FLAGS, name, false);
  }
  if (!attempt.file.is_open()) {
    input.error = attempt.error;
    return input;
  }
  input.file = ::fdopen(fd_of(attempt.file), "r");
  if (input.file == nullptr) {
    input.error = errno;
    return input;
  }
  std::ignore = attempt.file.release();
  return input;
}

bool set_up_console() {
  keep_standard_descriptors_open();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // The report is written in blocks of the stream's own size (the file
  // system's block size), and exit() writes whatever is left.
  std::setvbuf(stdout, nullptr, _IOFBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return ::isatty(STDOUT_FILENO) == 1;
}

bool terminal_takes_utf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // The coding follows the dot: language_TERRITORY.coding@modifier.
    const char* coding = std::strchr(value, '.');
    if (coding == nullptr) return false;
    std::string_view name(coding + 1);
    name = name.substr(0, name.find('@'));
    return same_but_for_case(name, "utf-8") || same_but_for_case(name, "utf8");
  }
  return false;
}

NameCoding shown_coding(const char* /*name*/, NameCoding /*coding*/) {
  return NameCoding::Bytes;
}

// A POSIX terminal takes bytes, in whatever coding it was set to.
bool console_takes_characters() { return false; }

std::size_t to_utf16(std::string_view /*text*/, NameCoding /*coding*/,
                     std::span<char16_t> /*out*/) {
  return 0;
}

bool has_lead_bytes() { return false; }

bool is_lead_byte(char /*byte*/) { return false; }

bool write_console(std::span<const char16_t> /*text*/) { return false; }

bool takes_windows_switches() { return false; }

}  // namespace wyvo::platform
