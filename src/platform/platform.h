// The few system calls the tool makes, behind one seam: one source file per
// platform implements them (posix.cpp here), and the logic calls nothing else
// of the system.
#ifndef WYVO_PLATFORM_PLATFORM_H_
#define WYVO_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace wyvo::platform {

// Which file an open handle is, whatever name reached it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// An error of an open: a system error number, or one of the tool's own.
using OpenError = int;
// More than one entry of the folder matches the name but for letter case.
inline constexpr OpenError CASE_AMBIGUOUS = -1;

// The text shown after an open-failure prefix.
[[nodiscard]] const char* error_text(OpenError error);

enum class OpenStatus {
  Opened,       // a regular file, open for reading and writing
  NotFound,     // no regular file of that name can be reached for reading
  NotWritable,  // a regular file that can be read but not written
};

// How the names of a list are written: as bytes of the system's own 8-bit
// code page, or as UTF-8 (a list that starts with a byte order mark). POSIX
// systems take names as bytes either way.
enum class NameCoding { Bytes, Utf8 };

// A listed file opened for its update.
struct UpdateFile {
  OpenStatus status = OpenStatus::NotFound;
  int handle = -1;  // open when status is Opened
  FileIdentity identity;
  std::int64_t length = 0;
};

// Opens the file `name` of the current folder for reading and writing as raw
// bytes, never creating or truncating it. A symbolic link is followed only
// when every link on the way belongs to root or to the owner of the file it
// ends at; anything but a regular file is NotFound, and is not opened at all
// when a link leads to it.
[[nodiscard]] UpdateFile open_for_update(const char* name, NameCoding coding);

// Reads or writes all of `bytes` at `offset`; false when fewer were moved.
[[nodiscard]] bool read_at(int handle, std::span<unsigned char> bytes,
                           std::int64_t offset);
[[nodiscard]] bool write_at(int handle, std::span<const unsigned char> bytes,
                            std::int64_t offset);
// Cuts the file to `length` bytes.
[[nodiscard]] bool truncate_to(int handle, std::int64_t length);
// Closes `handle`, which is gone afterwards even when this returns false.
[[nodiscard]] bool close_file(int handle);

// An input file opened for reading, or the reason it is not.
struct InputOpen {
  std::FILE* file = nullptr;  // the caller owns it
  OpenError error = 0;
};

// Opens the text input `name` of the current folder for reading, under the
// link rule of open_for_update, with EACCES for a link it refuses. When the
// folder holds no entry of exactly that name, the one entry whose name
// differs only in ASCII letter case is opened instead.
[[nodiscard]] InputOpen open_input(const char* name);

// Prepares the standard streams and signals for a run, before any output,
// and says whether standard output is a terminal. On a terminal standard
// output is line-buffered, elsewhere written in blocks; standard error is
// unbuffered. A console that fails, or a file-size limit, turns into failed
// writes instead of ending the process.
[[nodiscard]] bool set_up_console();

}  // namespace wyvo::platform

#endif  // WYVO_PLATFORM_PLATFORM_H_
