// The platform seam on Windows, through the C runtime's descriptors (always
// binary) and the Win32 calls behind them. Names are bytes in the ANSI code
// page, as Total Commander writes them, and a name that reaches no file is
// tried again in the OEM code page (Far Manager's and DOS Navigator's). A
// list that starts with a UTF-8 byte order mark holds UTF-8 names, opened
// through the wide API. The system itself matches names regardless of case.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "platform/platform.h"

namespace wyvo::platform {
namespace {

// The name in UTF-16 as code page `code_page` reads its bytes; "" when they
// are not text in it.
std::wstring widen(const char* name, unsigned code_page) {
  const int length = static_cast<int>(std::strlen(name));
  if (length == 0) return {};
  const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  const int wide_length =
      ::MultiByteToWideChar(code_page, flags, name, length, nullptr, 0);
  if (wide_length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  ::MultiByteToWideChar(code_page, flags, name, length, wide.data(),
                        wide_length);
  return wide;
}

// A path, a drive or an NTFS stream ("x.mp3:hidden.mp3") is no name of a
// file of the current folder.
bool is_plain_name(const char* name) {
  return std::strpbrk(name, "\\/:") == nullptr;
}

// Opens `name` with `flags` in the way its list's coding says.
int open_name(const char* name, int flags, NameCoding coding) {
  if (coding == NameCoding::Utf8) {
    const std::wstring wide = widen(name, CP_UTF8);
    if (wide.empty()) {
      errno = ENOENT;
      return -1;
    }
    return ::_wopen(wide.c_str(), flags);
  }
  const int fd = ::_open(name, flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  const std::wstring oem = widen(name, CP_OEMCP);
  if (oem.empty() || oem == widen(name, CP_ACP)) return fd;
  return ::_wopen(oem.c_str(), flags);
}

bool is_regular_file(int fd, std::int64_t& length) {
  struct _stat64 status {};
  if (::_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFREG) == 0) {
    return false;
  }
  length = status.st_size;
  return true;
}

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// _fstat64 gives no file number: the volume and the file index do.
bool identity_of(int fd, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(handle_of(fd), &information) == 0) {
    return false;
  }
  identity.device = information.dwVolumeSerialNumber;
  identity.index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
      information.nFileIndexLow;
  return true;
}

OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  position.OffsetHigh =
      static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return position;
}

// A standard stream without a handle is given NUL, so that nothing the run
// opens takes its place.
void keep_standard_streams_open() {
  const struct {
    int fd;
    std::FILE* stream;
    const char* mode;
  } streams[] = {{0, stdin, "r"}, {1, stdout, "w"}, {2, stderr, "w"}};
  for (const auto& standard : streams) {
    if (::_get_osfhandle(standard.fd) < 0) {
      std::ignore = std::freopen("NUL", standard.mode, standard.stream);
    }
  }
}

}  // namespace

const char* error_text(OpenError error) {
  if (error == CASE_AMBIGUOUS) {
    return "more than one name differs only in letter case";
  }
  return std::strerror(error);
}

UpdateFile open_for_update(const char* name, NameCoding coding) {
  UpdateFile update;
  if (!is_plain_name(name)) return update;
  const int fd = open_name(name, _O_RDWR | _O_BINARY | _O_NOINHERIT, coding);
  if (fd < 0) {
    // A regular file that can still be read is one we may not write;
    // anything else (a folder, a device) is not there for us.
    const int readable =
        open_name(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT, coding);
    std::int64_t length = 0;
    if (readable >= 0) {
      if (is_regular_file(readable, length)) {
        update.status = OpenStatus::NotWritable;
      }
      ::_close(readable);
    }
    return update;
  }
  if (!is_regular_file(fd, update.length) ||
      !identity_of(fd, update.identity)) {
    ::_close(fd);
    return update;
  }
  update.status = OpenStatus::Opened;
  update.handle = fd;
  return update;
}

bool read_at(int handle, std::span<unsigned char> bytes, std::int64_t offset) {
  OVERLAPPED position = at_offset(offset);
  DWORD moved = 0;
  return ::ReadFile(handle_of(handle), bytes.data(),
                    static_cast<DWORD>(bytes.size()), &moved, &position) != 0 &&
         moved == bytes.size();
}

bool write_at(int handle, std::span<const unsigned char> bytes,
              std::int64_t offset) {
  OVERLAPPED position = at_offset(offset);
  DWORD moved = 0;
  return ::WriteFile(handle_of(handle), bytes.data(),
                     static_cast<DWORD>(bytes.size()), &moved,
                     &position) != 0 &&
         moved == bytes.size();
}

bool truncate_to(int handle, std::int64_t length) {
  return ::_chsize_s(handle, length) == 0;
}

bool close_file(int handle) { return ::_close(handle) == 0; }

InputOpen open_input(const char* name) {
  InputOpen input;
  const int fd = ::_open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    input.error = errno;
    return input;
  }
  input.file = ::_fdopen(fd, "rb");
  if (input.file == nullptr) {
    input.error = errno;
    ::_close(fd);
  }
  return input;
}

bool set_up_console() {
  keep_standard_streams_open();
  // isatty() is also true for NUL and COM ports; a console has a mode.
  DWORD mode = 0;
  const bool console =
      ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  // The C runtime takes _IOLBF for full buffering, and wants a size: the
  // report flushes each line itself on a console.
  std::setvbuf(stdout, nullptr, _IOFBF, console ? 4096 : 65536);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return console;
}

}  // namespace wyvo::platform
