// The system calls the tool makes, behind one seam. Each platform has one
// source file that implements it (linux.cpp, windows.cpp; CMake builds the
// system's own), and the logic calls nothing else of the system. The seam
// offers primitives; what the tool makes of their answers (a skip line, an
// error text) is decided above it.
#ifndef WYVO_PLATFORM_PLATFORM_H_
#define WYVO_PLATFORM_PLATFORM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

namespace wyvo::platform {

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle NO_HANDLE = -1;

// Closes `handle`, which is gone afterwards even when this returns false.
[[nodiscard]] bool close_handle(NativeHandle handle);

// Owns one open file and closes it when it goes, unless it was closed or
// released before. The one owner of a handle, on both sides of the seam.
class File {
 public:
  File() = default;
  explicit File(NativeHandle handle) : handle_(handle) {}
  File(File&& other) noexcept
      : handle_(std::exchange(other.handle_, NO_HANDLE)) {}
  // Closes what it held, then takes the other's handle.
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      if (is_open()) std::ignore = close_handle(handle_);
      handle_ = std::exchange(other.handle_, NO_HANDLE);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (is_open()) std::ignore = close_handle(handle_);
  }

  [[nodiscard]] bool is_open() const { return handle_ != NO_HANDLE; }
  [[nodiscard]] NativeHandle get() const { return handle_; }
  [[nodiscard]] NativeHandle release() {
    return std::exchange(handle_, NO_HANDLE);
  }
  // Closes now and says whether the close succeeded; never retried.
  [[nodiscard]] bool close() { return close_handle(release()); }

 private:
  NativeHandle handle_ = NO_HANDLE;
};

// Which file an open handle is, whatever name reached it: the device and
// inode on POSIX; on Windows the file's index on its volume (device 0), as
// the undo after a failed close compares files reached by the same name of
// the same folder.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// How the names of a list are written. POSIX systems take names as bytes
// whatever the coding. Windows reads Bytes in the ANSI code page, then in
// the OEM one, then as UTF-8; Utf8 (a list that starts with a byte order
// mark) only as UTF-8. Ansi and Oem say which code page reached a file.
enum class NameCoding { Bytes, Utf8, Ansi, Oem };

enum class Access { ReadOnly, ReadWrite };

enum class OpenStatus {
  Opened,    // a regular file, open with the access asked for
  NotFound,  // nothing of that name, or nothing but a regular file
  Denied,    // the system does not give this access to what is there
  Refused,   // the link rule refused the way there (POSIX only)
};

// A listed file, opened or not.
struct ListedFile {
  OpenStatus status = OpenStatus::NotFound;
  File file;  // open when status is Opened
  FileIdentity identity;
  std::int64_t length = 0;
  // The reading of the name that reached what is there (opened or not):
  // on Windows Ansi, Oem or Utf8; Bytes when none reached anything, and
  // always on POSIX, which reads names as bytes.
  NameCoding reached_as = NameCoding::Bytes;
};

// Opens the listed file `name` (NUL-terminated, written as `coding` says)
// of the current folder as raw bytes, never creating or truncating it, and
// shares no writing with other programs where the system can say so
// (Windows). What it opens lies in the current folder or below it, whatever
// links, junctions or mount points the name meets: one that leads elsewhere
// is Refused on POSIX and NotFound on Windows, where each reading of the
// name is tried in turn. A name that the system would read as a path is
// NotFound: on POSIX one that holds '/', on Windows one that holds '\', '/' or
// ':' once read in its code page. On POSIX a symbolic link is followed only
// under the link rule: every link on the way is on a file system that follows
// links itself and is not procfs, the walk takes at most 40 links and 1,024
// components, and it ends at a regular file whose own name ends in ".mp3"
// (any case) and whose owner owns every link met, or root does. Anything
// but a regular file is not opened when a link leads to it.
[[nodiscard]] ListedFile open_listed_file(const char* name, Access access,
                                          NameCoding coding);

// Reads the next bytes of an input into `bytes`, as many as the system gives
// in one call: how many, 0 at the end of the file, -1 on a read error.
[[nodiscard]] std::int64_t read_next(NativeHandle handle,
                                     std::span<unsigned char> bytes);

// Reads or writes all of `bytes` at `offset`; false when fewer were moved.
[[nodiscard]] bool read_at(NativeHandle handle, std::span<unsigned char> bytes,
                           std::int64_t offset);
[[nodiscard]] bool write_at(NativeHandle handle,
                            std::span<const unsigned char> bytes,
                            std::int64_t offset);
// Writes all of `bytes` after the file's end as the system finds it at the
// write, so that whatever another program appended since the file's
// `length` was read stays before them (on Windows, where no other program
// may write the file meanwhile, at `length`). Returns how many were
// written, -1 when none.
[[nodiscard]] std::int64_t append(NativeHandle handle,
                                  std::span<const unsigned char> bytes,
                                  std::int64_t length);
// Where the last append to `handle`, of `written` bytes, put them; asked
// only where an undo needs it. -1 when the system cannot say.
[[nodiscard]] std::int64_t last_append_place(NativeHandle handle,
                                             std::int64_t written,
                                             std::int64_t length);
// Cuts the file to `length` bytes.
[[nodiscard]] bool truncate_to(NativeHandle handle, std::int64_t length);
// The file's length now, or -1 when the system cannot say.
[[nodiscard]] std::int64_t length_of(NativeHandle handle);

// An error of an input's open: an error number of the C library (whose
// strerror() gives its text), or this one.
using OpenError = int;
// More than one entry of the folder matches the name but for letter case.
inline constexpr OpenError CASE_AMBIGUOUS = -1;

// An input file opened for reading, or the reason it is not.
struct InputOpen {
  File file;  // open when error is 0
  OpenError error = 0;
};

// Opens the text input `name` of the current folder for reading. On POSIX,
// when the folder holds no entry of exactly that name, the one entry whose
// name differs only in ASCII letter case is opened instead (on Windows the
// system matches names so itself), and a symbolic link is followed under
// the link rule of open_listed_file, except that it must end at a regular
// file named `name` but for ASCII case; a link it refuses is EACCES.
[[nodiscard]] InputOpen open_input(const char* name);

// What a standard stream of the report is: read by a person on a terminal
// (on Windows: a console, or the pipe of a mintty or MSYS terminal); a
// console that takes characters rather than bytes (a Windows console); a
// terminal of bytes that reads them as UTF-8 (on POSIX when the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty names UTF-8, as
// "UTF-8" or "utf8" in any case, read from the environment without loading
// a locale; "C", "POSIX" and none at all are 8-bit; on Windows a terminal
// that is no console, mintty, is taken for UTF-8).
struct StreamFacts {
  bool terminal = false;
  bool takes_characters = false;
  bool utf8 = true;
};

// Prepares the standard streams and signals for a run, before any output,
// and says what standard output is. Standard output is written in blocks
// (the report flushes each line itself on a terminal) and standard error
// unbuffered. A console that fails, or a file-size limit, turns into failed
// writes instead of ending the process. On Windows it also arranges the
// wait at the end: a console window of the tool's own (its only program,
// both streams on it) that a person can see (shown, not minimised) shows
// `closing_prompt` (ASCII) once the process exits, also after a fatal end,
// and stays open until Enter, at most five minutes.
[[nodiscard]] StreamFacts set_up_console(const char* closing_prompt);
// What standard error is, once set_up_console() has run.
[[nodiscard]] StreamFacts error_stream();

// Reads `text`, written as `coding` says, into UTF-16 in `out`, which holds
// at least `text.size()` units; returns the units written. Bytes are read in
// the ANSI code page. Used only for a console that takes characters.
[[nodiscard]] std::size_t to_utf16(std::string_view text, NameCoding coding,
                                   std::span<char16_t> out);

// Whether the code page in which the system reads names has characters of
// two bytes (Windows under code page 932, 936, 949 or 950), and whether
// `byte` begins one. Never on POSIX, which reads names as bytes.
[[nodiscard]] bool has_lead_bytes();
[[nodiscard]] bool is_lead_byte(char byte);

// One argument of the command line as the tool reads it: `text`, written as
// `coding` says, names a folder to the system; `as_bytes` is the same for a
// stream that takes bytes. On POSIX both are the argument's bytes. On
// Windows the command line is read wide, its wildcards expanded as console
// programs expand them, `text` is its UTF-8 and `as_bytes` its ANSI code
// page, a letter outside it as '?'.
struct Argument {
  std::string_view text;
  std::string_view as_bytes;
  NameCoding coding = NameCoding::Bytes;
};
// How many arguments the command line holds after the program's name, and
// the one at `index` (0 is the first after the name). `argc` and `argv` are
// main()'s, which POSIX takes as they are. On Windows an argument's
// converted bytes are held until the next call.
[[nodiscard]] int argument_count(int argc, const char* const* argv);
[[nodiscard]] Argument argument_at(const char* const* argv, int index);

// Makes the folder `name` (written as `coding` says; relative names are
// taken from the folder the process started in, not from the last one
// entered) the current folder, following links as the shell's cd does.
// Returns 0, or the C library's error number: ENOENT for an empty name or
// nothing there, ENOTDIR for a file, EACCES without the right to search it.
[[nodiscard]] OpenError enter_folder(std::string_view name, NameCoding coding);

// The name of the entry of the current folder that is `name` but for ASCII
// letter case, into `found` (NUL-terminated); false when there is none or
// it does not fit. Asked only after an input was not found.
[[nodiscard]] bool find_name_but_for_case(const char* name,
                                          std::span<char> found);

// Writes `text` to the console of standard error in one call.
[[nodiscard]] bool write_error_console(std::span<const char16_t> text);

// Whether the system's programs take switches the Windows way: beginning
// with '/' as well as '-', in any letter case. Not on POSIX.
[[nodiscard]] bool takes_windows_switches();

// Writes `text` to that console in one call; false when it failed.
[[nodiscard]] bool write_console(std::span<const char16_t> text);

}  // namespace wyvo::platform

#endif  // WYVO_PLATFORM_PLATFORM_H_
