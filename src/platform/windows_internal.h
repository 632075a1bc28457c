// What the three files of the Windows seam share (windows.cpp, its files;
// windows_names.cpp, its names and where a file lies; windows_console.cpp,
// its console): included by them alone, never above the seam.
#ifndef WYVO_PLATFORM_WINDOWS_INTERNAL_H_
#define WYVO_PLATFORM_WINDOWS_INTERNAL_H_

#include <windows.h>

#include <array>
#include <cstddef>

#include "platform/platform.h"

namespace wyvo::platform {

// A NativeHandle holds a HANDLE, which is a pointer: the cast is the point.
inline HANDLE handle_of(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

// Longer than any name in UTF-16: a listed name is at most 127 bytes.
inline constexpr std::size_t WIDE_CAPACITY = 256;
using WideName = std::array<wchar_t, WIDE_CAPACITY>;

// The code page of text written as `coding` says (Bytes: ANSI).
[[nodiscard]] UINT code_page_of(NameCoding coding);

// `name` read in `coding`'s code page, NUL-terminated; false when its bytes
// are no text there (UTF-8 is checked strictly) or it is empty.
[[nodiscard]] bool widen(const char* name, NameCoding coding, WideName& wide);

// The ways a name of a list is read, in order; `count` of them apply: only
// UTF-8 for a list with a byte order mark, else ANSI, OEM, and UTF-8 for a
// name with a byte over 0x7F, each reading that differs from the earlier.
struct Readings {
  std::array<NameCoding, 3> codings{};
  std::array<WideName, 3> names{};
  int count = 0;
};
[[nodiscard]] Readings readings_of(const char* name, NameCoding coding);

// A path, a drive or an NTFS stream ("x.mp3:hidden.mp3") is no name of a
// file of the current folder; judged on the name as the system reads it.
[[nodiscard]] bool is_plain_name(const wchar_t* name);

// Whether the open `file` lies in the current folder or below it, wherever
// the name that reached it pointed.
[[nodiscard]] bool lies_in_current_folder(HANDLE file);

// The file's index on its volume (FileInternalInformation).
[[nodiscard]] bool identity_of(HANDLE file, FileIdentity& identity);

// The C library's error number for a failed open, for its text.
[[nodiscard]] int error_number(DWORD error);

}  // namespace wyvo::platform

#endif  // WYVO_PLATFORM_WINDOWS_INTERNAL_H_
