// The platform seam on Windows, its files: listed files opened in the
// folder or below it, each reading of the name in turn (windows_names.cpp
// gives the readings and says where a file lies), the inputs, and reads and
// writes at an offset, through the wide Win32 calls. While the record goes
// in, no other program may write the file.
#include <windows.h>
#include <winternl.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <tuple>

#include "platform/platform.h"
#include "platform/windows_faults.h"
#include "platform/windows_internal.h"

namespace wyvo::platform {
namespace {

// Errors that say nothing of that name is there, so that the next reading
// of the name may be tried.
bool means_not_there(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

// A file on a disk that is no folder: not a device such as NUL or CON.
bool is_regular_file(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO information{};
  return ::GetFileType(file) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandleEx(file, FileAttributeTagInfo,
                                        &information,
                                        sizeof information) != 0 &&
         (information.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  position.OffsetHigh =
      static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return position;
}

// Writes `bytes` at `offset` (as far as a fault of the test build lets it)
// and says how many went in, -1 when the call failed with none.
std::int64_t written_at(NativeHandle handle,
                        std::span<const unsigned char> bytes,
                        std::int64_t offset) {
  OVERLAPPED position = at_offset(offset);
  DWORD moved = 0;
  const std::size_t through =
      faults::bytes_before_write_fails(handle_of(handle), bytes.size());
  if (::WriteFile(handle_of(handle), bytes.data(), static_cast<DWORD>(through),
                  &moved, &position) == 0 &&
      moved == 0) {
    return -1;
  }
  return moved;
}

}  // namespace

// The file's index on its volume, which the system asks the file system for
// alone (FileInternalInformation); the volume's own serial number would cost
// a query of the volume for every file, and the file is reached again by the
// same name of the same folder.
bool identity_of(HANDLE file, FileIdentity& identity) {
  struct {
    LARGE_INTEGER index;
  } internal{};
  IO_STATUS_BLOCK status{};
  if (::NtQueryInformationFile(file, &status, &internal, sizeof internal,
                               FileInternalInformation) < 0) {
    return false;
  }
  identity.index = static_cast<std::uint64_t>(internal.index.QuadPart);
  return true;
}

// The C library's error number for a failed open, for its text.
int error_number(DWORD error) {
  if (means_not_there(error)) return ENOENT;
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

bool close_handle(NativeHandle handle) {
  const bool fails = faults::close_fails(handle_of(handle));
  const bool closed = ::CloseHandle(handle_of(handle)) != 0;
  faults::after_close();
  return closed && !fails;
}

ListedFile open_listed_file(const char* name, Access access,
                            NameCoding coding) {
  ListedFile listed;
  const Readings readings = readings_of(name, coding);
  // While the record goes in, no other program may write the file; a file
  // only read shares everything, so that one another program is writing
  // can still be read.
  const bool update = access == Access::ReadWrite;
  const DWORD rights = update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const DWORD sharing =
      update ? FILE_SHARE_READ
             : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  for (int i = 0; i < readings.count; ++i) {
    const wchar_t* wide = readings.names[static_cast<std::size_t>(i)].data();
    if (!is_plain_name(wide)) continue;
    File file(reinterpret_cast<NativeHandle>(
        ::CreateFileW(wide, rights, sharing, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file.is_open()) {
      const DWORD error = ::GetLastError();
      if (means_not_there(error)) continue;
      listed.status = OpenStatus::Denied;
      listed.reached_as = readings.codings[static_cast<std::size_t>(i)];
      return listed;
    }
    listed.reached_as = readings.codings[static_cast<std::size_t>(i)];
    LARGE_INTEGER length{};
    // A link or junction that leads out of the folder: nothing of ours.
    if (!is_regular_file(handle_of(file.get())) ||
        !lies_in_current_folder(handle_of(file.get())) ||
        !identity_of(handle_of(file.get()), listed.identity) ||
        ::GetFileSizeEx(handle_of(file.get()), &length) == 0) {
      return listed;
    }
    listed.status = OpenStatus::Opened;
    listed.file = std::move(file);
    listed.length = length.QuadPart;
    return listed;
  }
  return listed;
}

bool read_at(NativeHandle handle, std::span<unsigned char> bytes,
             std::int64_t offset) {
  OVERLAPPED position = at_offset(offset);
  DWORD moved = 0;
  return ::ReadFile(handle_of(handle), bytes.data(),
                    static_cast<DWORD>(bytes.size()), &moved, &position) != 0 &&
         moved == bytes.size();
}

bool write_at(NativeHandle handle, std::span<const unsigned char> bytes,
              std::int64_t offset) {
  return written_at(handle, bytes, offset) ==
         static_cast<std::int64_t>(bytes.size());
}

// No other program writes the file meanwhile: its end is where it was.
std::int64_t append(NativeHandle handle, std::span<const unsigned char> bytes,
                    std::int64_t length) {
  return written_at(handle, bytes, length);
}

std::int64_t last_append_place(NativeHandle /*handle*/,
                               std::int64_t /*written*/, std::int64_t length) {
  return length;
}

bool truncate_to(NativeHandle handle, std::int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return ::SetFileInformationByHandle(handle_of(handle), FileEndOfFileInfo,
                                      &end, sizeof end) != 0;
}

std::int64_t length_of(NativeHandle handle) {
  LARGE_INTEGER length{};
  return ::GetFileSizeEx(handle_of(handle), &length) != 0 ? length.QuadPart
                                                          : -1;
}

InputOpen open_input(const char* name) {
  InputOpen input;
  WideName wide{};
  if (!widen(name, NameCoding::Ansi, wide)) {
    input.error = ENOENT;
    return input;
  }
  File file(reinterpret_cast<NativeHandle>(::CreateFileW(
      wide.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!file.is_open()) {
    const DWORD error = ::GetLastError();
    // A folder is refused as "access denied": said as the POSIX build says it.
    const DWORD attributes = ::GetFileAttributesW(wide.data());
    input.error = error == ERROR_ACCESS_DENIED &&
                          attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                      ? EISDIR
                      : error_number(error);
    return input;
  }
  input.file = std::move(file);
  return input;
}

std::int64_t read_next(NativeHandle handle, std::span<unsigned char> bytes) {
  DWORD got = 0;
  if (::ReadFile(handle_of(handle), bytes.data(),
                 static_cast<DWORD>(bytes.size()), &got, nullptr) != 0) {
    return got;
  }
  // The end of a pipe's data is its end, as for a file.
  return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

}  // namespace wyvo::platform
