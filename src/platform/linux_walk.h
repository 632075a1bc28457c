// The Linux seam's walk along a name that meets symbolic links: one
// component at a time, every step held, and the link rule applied to what it
// reaches. Only linux.cpp uses it.
#ifndef WYVO_PLATFORM_LINUX_WALK_H_
#define WYVO_PLATFORM_LINUX_WALK_H_

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace wyvo::platform {

using Status = struct stat;

inline int fd_of(const File& file) { return static_cast<int>(file.get()); }

// Opens `name` of `folder`: the file, or the error that kept it shut.
struct Opening {
  File file;
  int error = 0;
};
inline Opening open_at(int folder, const char* name, int flags) {
  Opening opening{File(::openat(folder, name, flags))};
  if (!opening.file.is_open()) opening.error = errno;
  return opening;
}

inline int status_of(const File& file, Status& status) {
  return ::fstat(fd_of(file), &status) == 0 ? 0 : errno;
}

inline FileIdentity identity_of(const Status& status) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.index = static_cast<std::uint64_t>(status.st_ino);
  return identity;
}

// What a followed link must end at, besides a regular file: one whose own
// name ends in ".mp3" (any case), as a listed MP3 name promises, and within
// the current folder; or one named as the input it stands for, but for
// ASCII case, wherever it lies (one settings file may serve many folders).
struct LinkEnd {
  enum class Kind { Mp3Name, InputName };
  Kind kind;
  std::string_view input_name;  // for InputName
  bool stays_beneath;           // within the current folder

  static LinkEnd mp3_name() { return {Kind::Mp3Name, {}, true}; }
  static LinkEnd named(std::string_view name) {
    return {Kind::InputName, name, false};
  }
};

// A file opened by open_following_links, or why not.
struct Attempt {
  File file;
  Status status{};  // the open file's
  int error = 0;
  // The link rule said no, or the file was swapped between check and open
  // (error EACCES), as against the system's own failures.
  bool refused = false;
};

// Opens `name` of the current folder with `flags` (which hold O_NOFOLLOW).
// A symbolic link is followed only under the link rule, to a file of the
// kind `end` says, and only within the current folder when it says so: no
// absolute text, no ".." above the folder, and every ".." back to the very
// folder the walk came down from. What it leads to is opened only when that
// has been checked.
[[nodiscard]] Attempt open_following_links(const char* name, int flags,
                                           const LinkEnd& end);

// To be called when the current folder changes: the walks' start folder is
// another, whose identity is asked anew.
void forget_start_folder();

}  // namespace wyvo::platform

#endif  // WYVO_PLATFORM_LINUX_WALK_H_
