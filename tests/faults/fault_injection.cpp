// A library for LD_PRELOAD that makes faults a local file system cannot make,
// each for one named file, so that the tool's handling of them can be tested.
// The Windows test build wyvo_faults.exe reads the same names
// (tests/support/windows_faults.cpp), but for those marked Linux, faults of
// another program writing a file that the tool holds, which Windows does not
// let happen:
//   WYVO_FAIL_WRITE=NAME         a write of NAME fails with EIO, having
//                                written nothing
//   WYVO_WRITE_PART=N            ... having written its first N bytes
//   WYVO_OTHER_APPENDS=N         ... after another program has appended N
//                                bytes 'z' to NAME (Linux)
//   WYVO_APPEND_BEFORE_WRITE=NAME=N
//                                just before a write of NAME, which then
//                                goes as it would, another program appends
//                                N bytes 'z' to it (Linux)
//   WYVO_FAIL_CLOSE=NAME         every close of NAME fails with EIO (the file
//                                is closed all the same, as on Linux)
//   WYVO_FAIL_CLOSE_TIMES=N      ... the first N closes only
//   WYVO_CLOSE_SWAP_IN=OTHER     at the first failed close, OTHER (of the same
//                                folder) is renamed over NAME
//   WYVO_CLOSE_APPEND=N          ... and then another program appends N
//                                bytes 'z' to NAME (Linux)
//   WYVO_CLOSE_OVERWRITE=N       ... or overwrites NAME's last N bytes with
//                                'z' (Linux)
//   WYVO_FAIL_READ=NAME          a read of NAME fails with EIO (Linux)
//   WYVO_FAIL_READ_AFTER_CLOSE=1 every read of NAME after the failed close
//                                fails with EIO (Linux)
//   WYVO_SWAP_BEFORE_OPEN=NAME=OTHER
//                                just before the first open of NAME that is
//                                not O_PATH, OTHER is renamed over NAME (Linux)
//   WYVO_MOVE_AT_UP=FROM=TO      around the first open of "..", the folder
//                                FROM is renamed to TO, and back once that
//                                open is done: a folder on the way moves
//                                out and in again while the tool walks it
//                                (Linux)
//   WYVO_REMAKE_AT_UP=FOLDER=OUTSIDE
//                                just before the first open of "..", FOLDER
//                                is moved out, the folder it was in removed,
//                                and folders made under OUTSIDE until one
//                                gets that folder's inode number; FOLDER
//                                goes into it, beside a y.mp3 (Linux)
// NAME is the last component of the path; everything else passes through.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/remade_folder.h"

namespace {

std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string path_of(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length))
                    : std::string();
}

int failed_closes = 0;
bool swapped_before_open = false;

int real_close(int fd) {
  using Close = int (*)(int);
  static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  return next(fd);
}

ssize_t real_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  static const auto next = reinterpret_cast<Pwrite>(dlsym(RTLD_NEXT, "pwrite"));
  return next(fd, buffer, count, offset);
}

// Another program writes `count` (a number) bytes 'z' into the file `path`,
// after its end or over its last bytes; `when` names the fault in a message.
enum class Writes { AfterTheEnd, OverTheEnd };
void write_as_another_program(const std::string& path, const char* count,
                              Writes where, const char* when) {
  const std::string bytes(
      static_cast<std::size_t>(std::strtol(count, nullptr, 10)), 'z');
  const int other = ::open(path.c_str(), O_WRONLY);
  const off_t end = other < 0 ? -1 : ::lseek(other, 0, SEEK_END);
  const off_t at = where == Writes::AfterTheEnd
                       ? end
                       : end - static_cast<off_t>(bytes.size());
  if (at < 0 || real_pwrite(other, bytes.data(), bytes.size(), at) !=
                    static_cast<ssize_t>(bytes.size())) {
    std::fprintf(stderr, "fault injection: another program's write %s: %s\n",
                 when, std::strerror(errno));
  }
  if (other >= 0) real_close(other);
}

void swap_before_open(int dirfd, const char* path, int flags) {
  const char* setting = std::getenv("WYVO_SWAP_BEFORE_OPEN");
  if (setting == nullptr || swapped_before_open || (flags & O_PATH) != 0)
    return;
  const std::string rule(setting);
  const std::size_t equals = rule.find('=');
  if (equals == std::string::npos) return;
  if (last_component(path) != rule.substr(0, equals)) return;
  swapped_before_open = true;
  const std::string other = folder_part(path) + rule.substr(equals + 1);
  if (::renameat(dirfd, other.c_str(), dirfd, path) != 0) {
    std::perror("fault injection: swap before open");
  }
}

mode_t mode_argument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0
             ? static_cast<mode_t>(va_arg(args, int))
             : 0;
}

bool moved_at_up = false;

// The two paths of WYVO_MOVE_AT_UP, when this open of `path` is the one.
bool move_at_up(const char* path, std::string& from, std::string& to) {
  const char* setting = std::getenv("WYVO_MOVE_AT_UP");
  if (setting == nullptr || moved_at_up || std::strcmp(path, "..") != 0)
    return false;
  const std::string rule(setting);
  const std::size_t equals = rule.find('=');
  if (equals == std::string::npos) return false;
  moved_at_up = true;
  from = rule.substr(0, equals);
  to = rule.substr(equals + 1);
  return true;
}

bool remade_at_up = false;

void remake_at_up(const char* path) {
  const char* setting = std::getenv("WYVO_REMAKE_AT_UP");
  if (setting == nullptr || remade_at_up || std::strcmp(path, "..") != 0)
    return;
  remade_at_up = true;
  const std::string rule(setting);
  const std::size_t equals = rule.find('=');
  if (equals == std::string::npos) return;
  if (wyvo::testing::remake_parent_outside(rule.substr(0, equals),
                                           rule.substr(equals + 1),
                                           "outside y.mp3")
          .empty()) {
    std::perror("fault injection: remake at ..");
  }
}

using OpenAt = int (*)(int, const char*, int, ...);

int real_openat(int dirfd, const char* path, int flags, mode_t mode) {
  static const auto next = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
  swap_before_open(dirfd, path, flags);
  remake_at_up(path);
  std::string from;
  std::string to;
  if (!move_at_up(path, from, to)) return next(dirfd, path, flags, mode);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    std::perror("fault injection: move out at ..");
  }
  const int opened = next(dirfd, path, flags, mode);
  const int error = errno;
  if (::rename(to.c_str(), from.c_str()) != 0) {
    std::perror("fault injection: move back in at ..");
  }
  errno = error;
  return opened;
}

// A write of `count` bytes from `buffer` to `fd`, which `write` makes
// when no fault stands in its way.
template <typename Write>
ssize_t write_with_faults(int fd, const void* buffer, size_t count,
                          Write write) {
  const char* name = std::getenv("WYVO_FAIL_WRITE");
  const char* before = std::getenv("WYVO_APPEND_BEFORE_WRITE");
  const std::string path =
      name != nullptr || before != nullptr ? path_of(fd) : std::string();
  if (before != nullptr) {
    const std::string rule(before);
    const std::size_t equals = rule.find('=');
    if (equals != std::string::npos &&
        last_component(path) == rule.substr(0, equals)) {
      write_as_another_program(path, rule.c_str() + equals + 1,
                               Writes::AfterTheEnd, "before the write");
    }
  }
  if (name == nullptr || last_component(path) != name) {
    return write(buffer, count);
  }
  if (const char* appended = std::getenv("WYVO_OTHER_APPENDS")) {
    write_as_another_program(path, appended, Writes::AfterTheEnd, "at write");
  }
  // A part of the write, as a full disk takes it: a short write.
  if (const char* part = std::getenv("WYVO_WRITE_PART")) {
    const auto front = static_cast<size_t>(std::strtoul(part, nullptr, 10));
    if (front > 0) return write(buffer, std::min(front, count - 1));
  }
  errno = EIO;
  return -1;
}

}  // namespace

extern "C" {

int close(int fd) {
  const char* name = std::getenv("WYVO_FAIL_CLOSE");
  if (name == nullptr) return real_close(fd);
  const std::string path = path_of(fd);
  if (last_component(path) != name) return real_close(fd);
  const char* times = std::getenv("WYVO_FAIL_CLOSE_TIMES");
  if (times != nullptr && failed_closes >= std::strtol(times, nullptr, 10))
    return real_close(fd);
  if (failed_closes++ == 0) {
    if (const char* other = std::getenv("WYVO_CLOSE_SWAP_IN")) {
      const std::string from = folder_part(path) + other;
      if (::rename(from.c_str(), path.c_str()) != 0) {
        std::perror("fault injection: swap at close");
      }
    }
  }
  real_close(fd);
  if (failed_closes == 1) {
    if (const char* count = std::getenv("WYVO_CLOSE_APPEND")) {
      write_as_another_program(path, count, Writes::AfterTheEnd, "at close");
    }
    if (const char* count = std::getenv("WYVO_CLOSE_OVERWRITE")) {
      write_as_another_program(path, count, Writes::OverTheEnd, "at close");
    }
  }
  errno = EIO;
  return -1;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static const auto next = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
  const char* name = std::getenv("WYVO_FAIL_READ");
  if (name == nullptr && failed_closes > 0 &&
      std::getenv("WYVO_FAIL_READ_AFTER_CLOSE") != nullptr) {
    name = std::getenv("WYVO_FAIL_CLOSE");
  }
  if (name != nullptr && last_component(path_of(fd)) == name) {
    errno = EIO;
    return -1;
  }
  return next(fd, buffer, count, offset);
}
ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return pread(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return write_with_faults(fd, buffer, count,
                           [&](const void* bytes, size_t size) {
                             return real_pwrite(fd, bytes, size, offset);
                           });
}
ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  return pwrite(fd, buffer, count, offset);
}

// The tool appends with one block.
ssize_t pwritev2(int fd, const struct iovec* blocks, int count, off_t offset,
                 int flags) {
  using Pwritev2 = ssize_t (*)(int, const struct iovec*, int, off_t, int);
  static const auto next =
      reinterpret_cast<Pwritev2>(dlsym(RTLD_NEXT, "pwritev2"));
  if (count != 1) return next(fd, blocks, count, offset, flags);
  return write_with_faults(
      fd, blocks[0].iov_base, blocks[0].iov_len,
      [&](const void* bytes, size_t size) {
        const iovec block{const_cast<void*>(bytes), size};
        return next(fd, &block, 1, offset, flags);
      });
}
ssize_t pwritev64v2(int fd, const struct iovec* blocks, int count,
                    off_t offset, int flags) {
  return pwritev2(fd, blocks, count, offset, flags);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return real_openat(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return real_openat(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return real_openat(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return real_openat(dirfd, path, flags, mode);
}

// What _FORTIFY_SOURCE builds call instead.
int __open_2(const char* path, int flags) {
  return real_openat(AT_FDCWD, path, flags, 0);
}
int __open64_2(const char* path, int flags) {
  return real_openat(AT_FDCWD, path, flags, 0);
}
int __openat_2(int dirfd, const char* path, int flags) {
  return real_openat(dirfd, path, flags, 0);
}
int __openat64_2(int dirfd, const char* path, int flags) {
  return real_openat(dirfd, path, flags, 0);
}

}  // extern "C"
