// The platform seam on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include "platform/linux_walk.h"
#include "platform/path_rest.h"
#include "platform/platform.h"
#include "platform/text.h"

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
      open_following_links(name, mode | LISTED_FLAGS, LinkEnd::mp3_name());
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

std::int64_t append(NativeHandle handle, std::span<const unsigned char> bytes,
                    std::int64_t length) {
  // At the file's offset, which the append moves past its bytes (-1), so
  // that their place can be asked afterwards.
  iovec block{const_cast<unsigned char*>(bytes.data()), bytes.size()};
  const ssize_t written =
      ::pwritev2(static_cast<int>(handle), &block, 1, -1, RWF_APPEND);
  // A kernel before 4.16 has no RWF_APPEND: the end as it was read.
  if (written < 0 && errno == EOPNOTSUPP) {
    return ::pwrite(static_cast<int>(handle), bytes.data(), bytes.size(),
                    length);
  }
  return written;
}

std::int64_t last_append_place(NativeHandle handle, std::int64_t written,
                               std::int64_t /*length*/) {
  const off_t end = ::lseek(static_cast<int>(handle), 0, SEEK_CUR);
  return end < written ? -1 : end - written;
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
  Attempt attempt =
      open_following_links(name, INPUT_FLAGS, LinkEnd::named(name));
  Status entry{};
  // Only when no entry has exactly this name: a dangling link still wins.
  if (attempt.error == ENOENT && ::lstat(name, &entry) != 0 &&
      errno == ENOENT) {
    Component variant;
    input.error = find_case_variant(name, variant);
    if (input.error != 0) return input;
    attempt = open_following_links(variant.bytes.data(), INPUT_FLAGS,
                                   LinkEnd::named(name));
  }
  if (!attempt.file.is_open()) {
    input.error = attempt.error;
    return input;
  }
  // A folder opens for reading, and would read as an empty text.
  if (S_ISDIR(attempt.status.st_mode)) {
    input.error = EISDIR;
    return input;
  }
  input.file = std::move(attempt.file);
  return input;
}

std::int64_t read_next(NativeHandle handle, std::span<unsigned char> bytes) {
  for (;;) {
    const ssize_t got =
        ::read(static_cast<int>(handle), bytes.data(), bytes.size());
    if (got >= 0 || errno != EINTR) return got;
  }
}

namespace {

// Whether a terminal reads bytes as UTF-8, as its locale's variables say.
bool terminal_takes_utf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // The coding follows the dot: language_TERRITORY.coding@modifier.
    const char* coding = std::strchr(value, '.');
    if (coding == nullptr) return false;
    std::string_view name(coding + 1);
    name = before(name, name.find('@'));
    return same_but_for_case(name, "utf-8") || same_but_for_case(name, "utf8");
  }
  return false;
}

}  // namespace

StreamFacts set_up_console(const char* /*closing_prompt*/) {
  keep_standard_descriptors_open();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // The report is written in blocks of 64 KiB from a buffer of the tool's
  // own (the C library would ask the system for its block size and memory
  // first), and exit() writes whatever is left.
  static std::array<char, 65536> report_buffer;
  std::setvbuf(stdout, report_buffer.data(), _IOFBF, report_buffer.size());
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return {.terminal = ::isatty(STDOUT_FILENO) == 1,
          .takes_characters = false,
          .utf8 = terminal_takes_utf8()};
}

StreamFacts error_stream() {
  return {.terminal = ::isatty(STDERR_FILENO) == 1,
          .takes_characters = false,
          .utf8 = terminal_takes_utf8()};
}

std::size_t to_utf16(std::string_view /*text*/, NameCoding /*coding*/,
                     std::span<char16_t> /*out*/) {
  return 0;
}

bool has_lead_bytes() { return false; }

bool is_lead_byte(char /*byte*/) { return false; }

bool write_console(std::span<const char16_t> /*text*/) { return false; }

bool takes_windows_switches() { return false; }

int argument_count(int argc, const char* const* /*argv*/) {
  return argc > 1 ? argc - 1 : 0;
}

Argument argument_at(const char* const* argv, int index) {
  const std::string_view text(argv[index + 1]);
  return {text, text, NameCoding::Bytes};
}

OpenError enter_folder(std::string_view name, NameCoding /*coding*/) {
  // The folder the process started in, held from the first call on (set
  // by hand: a guarded static would load the C++ runtime).
  static int start = -2;
  if (start == -2) start = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::array<char, PATH_MAX> path{};
  if (name.size() >= path.size()) return ENAMETOOLONG;
  std::memcpy(path.data(), name.data(), name.size());
  const int folder = ::openat(start < 0 ? AT_FDCWD : start, path.data(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  const int entered = ::fchdir(folder) == 0 ? 0 : errno;
  std::ignore = ::close(folder);
  forget_start_folder();
  return entered;
}

bool find_name_but_for_case(const char* name, std::span<char> found) {
  Component variant;
  if (find_case_variant(name, variant) == ENOENT ||
      variant.size >= found.size()) {
    return false;
  }
  std::memcpy(found.data(), variant.bytes.data(), variant.size + 1);
  return true;
}

bool write_error_console(std::span<const char16_t> /*text*/) { return false; }

}  // namespace wyvo::platform
