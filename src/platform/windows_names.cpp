// The platform seam on Windows, its names: a listed name is converted to
// UTF-16 before anything else is done with it: bytes are read in the ANSI
// code page, as Total Commander writes them, then in the OEM code page (Far
// Manager's and DOS Navigator's), then, when they are well-formed UTF-8 with
// a byte over 0x7F, as UTF-8 (Notepad's and VS Code's default save); a list
// that starts with a byte order mark holds UTF-8 names only. The system
// itself matches names regardless of case. Also where an open file lies
// (in the current folder or below it, whatever link led there), the command
// line read wide, and the folders it names.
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
#include "platform/text.h"
#include "platform/windows_internal.h"
#include "platform/windows_rules.h"

namespace wyvo::platform {
namespace {

// Room for the longest name the system gives an open file.
constexpr DWORD PATH_CAPACITY = 32768;
using WidePath = std::array<wchar_t, PATH_CAPACITY>;
struct ObjectName {
  UNICODE_STRING name;
  // Room for the name that NtQueryObject writes after its header.
  // cppcheck-suppress unusedStructMember
  WidePath units;
};

// The system's own name of the open `file`, every link, junction and mount
// point on its way resolved: its volume's device and its path there, as in
// \Device\HarddiskVolume3\Music\x.mp3 (under wine \??\Z:\tmp\x.mp3).
// The system gives it without asking the file system or the mount manager,
// as GetFinalPathNameByHandleW would. Empty when it cannot say.
std::wstring_view final_path_of(HANDLE file, ObjectName& object) {
  ULONG size = 0;
  if (::NtQueryObject(file, static_cast<OBJECT_INFORMATION_CLASS>(1), &object,
                      sizeof object, &size) < 0 ||
      object.name.Buffer == nullptr) {
    return {};
  }
  return {object.name.Buffer, object.name.Length / sizeof(wchar_t)};
}

// Room for a path that the system writes and the same call reads (never two
// at once): the current folder's name as it is asked for, the system's name
// of a file just opened, the name of a folder being entered. Pages of it
// that a short path leaves alone are never touched.
ObjectName scratch;

// The current folder's final path and file ID, found again only when the
// current folder is another (a run of several folders changes it).
// GetCurrentDirectoryW asks no file system.
struct CurrentFolder {
  std::wstring_view path;
  FileIdentity identity;
};
const CurrentFolder& current_folder() {
  static ObjectName path{};
  static WidePath asked_for{};
  static DWORD asked_units = 0;
  static CurrentFolder folder;
  static const CurrentFolder none;
  WidePath& current = scratch.units;
  const DWORD units = ::GetCurrentDirectoryW(PATH_CAPACITY, current.data());
  if (units == 0 || units >= PATH_CAPACITY) return none;
  if (units == asked_units &&
      std::wmemcmp(current.data(), asked_for.data(), units) == 0) {
    return folder;
  }
  std::wmemcpy(asked_for.data(), current.data(), units);
  asked_units = units;
  folder = {};
  const HANDLE handle = ::CreateFileW(
      L".", FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return folder;
  if (identity_of(handle, folder.identity)) {
    folder.path = final_path_of(handle, path);
  }
  ::CloseHandle(handle);
  return folder;
}

// Whether the folder the system names `path` (as NtQueryObject names
// files) is the file `identity`: opened by that name, letter case as it is.
bool names_folder(std::wstring_view path, const FileIdentity& identity) {
  UNICODE_STRING name{};
  name.Buffer = const_cast<wchar_t*>(path.data());
  name.Length = name.MaximumLength =
      static_cast<USHORT>(path.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &name, 0, nullptr, nullptr);
  HANDLE folder = nullptr;
  IO_STATUS_BLOCK status{};
  if (::NtOpenFile(&folder, FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes,
                   &status,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                   FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT) < 0) {
    return false;
  }
  FileIdentity found;
  const bool same = identity_of(folder, found) && found == identity;
  ::CloseHandle(folder);
  return same;
}

// A full path from its drive or server on: "\\?\C:\Music" and "C:\Music"
// give "C:\Music", "\\?\UNC\nas\music" and "\\nas\music" give
// "nas\music" (is_unc tells the two kinds apart).
std::wstring_view without_prefix(std::wstring_view path) {
  constexpr std::wstring_view LONG_UNC = L"\\\\?\\UNC\\";
  constexpr std::wstring_view LONG = L"\\\\?\\";
  constexpr std::wstring_view UNC = L"\\\\";
  if (path.starts_with(LONG_UNC)) {
    path.remove_prefix(LONG_UNC.size());
  } else if (path.starts_with(LONG)) {
    path.remove_prefix(LONG.size());
  } else if (path.starts_with(UNC)) {
    path.remove_prefix(UNC.size());
  }
  return path;
}

bool is_unc(std::wstring_view path) {
  return path.starts_with(L"\\\\?\\UNC\\") ||
         (path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\"));
}

// The C runtime's reading of the wide command line, wildcards expanded if
// asked (msvcrt.dll's, which every console program of the system uses).
struct StartupInfo {
  // The C runtime reads it: the new handler's mode.
  // cppcheck-suppress unusedStructMember
  int new_mode;
};
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env,
                              int expand_wildcards, StartupInfo* info);

struct WideArguments {
  int count = 0;
  wchar_t** values = nullptr;
};

// Read once, on the first call (set by hand: a guarded static would bring
// in the C++ runtime).
const WideArguments& wide_arguments() {
  static WideArguments arguments;
  static bool read = false;
  if (!read) {
    read = true;
    wchar_t** environment = nullptr;
    StartupInfo info{0};
    if (__wgetmainargs(&arguments.count, &arguments.values, &environment, 1,
                       &info) != 0 ||
        arguments.values == nullptr) {
      arguments.count = 0;
    }
  }
  return arguments;
}

// `wide` in `code_page`, NUL-terminated in `out`; a letter outside an ANSI
// code page as '?'. Empty when it does not fit.
std::string_view narrow(const wchar_t* wide, UINT code_page,
                        std::span<char> out) {
  const int bytes = ::WideCharToMultiByte(
      code_page, code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, -1,
      out.data(), static_cast<int>(out.size()),
      code_page == CP_UTF8 ? nullptr : "?", nullptr);
  if (bytes <= 0) {
    out[0] = '\0';
    return {};
  }
  return {out.data(), static_cast<std::size_t>(bytes - 1)};
}

}  // namespace

UINT code_page_of(NameCoding coding) {
  switch (coding) {
    case NameCoding::Utf8:
      return CP_UTF8;
    case NameCoding::Oem:
      return CP_OEMCP;
    case NameCoding::Bytes:
    case NameCoding::Ansi:
      break;
  }
  return CP_ACP;
}

// `name` read in `coding`'s code page, NUL-terminated; false when its bytes
// are no text there (UTF-8 is checked strictly) or it is empty.
bool widen(const char* name, NameCoding coding, WideName& wide) {
  const int length = static_cast<int>(std::strlen(name));
  const UINT code_page = code_page_of(coding);
  const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  const int units = length == 0
                        ? 0
                        : ::MultiByteToWideChar(code_page, flags, name, length,
                                                wide.data(), WIDE_CAPACITY - 1);
  if (units <= 0) return false;
  wide[static_cast<std::size_t>(units)] = L'\0';
  return true;
}

Readings readings_of(const char* name, NameCoding coding) {
  Readings readings;
  const auto add = [&](NameCoding reading) {
    WideName& wide = readings.names[static_cast<std::size_t>(readings.count)];
    if (!widen(name, reading, wide)) return;
    for (int i = 0; i < readings.count; ++i) {
      if (std::wcscmp(readings.names[static_cast<std::size_t>(i)].data(),
                      wide.data()) == 0) {
        return;
      }
    }
    readings.codings[static_cast<std::size_t>(readings.count++)] = reading;
  };
  if (coding == NameCoding::Utf8) {
    add(NameCoding::Utf8);
    return readings;
  }
  add(NameCoding::Ansi);
  add(NameCoding::Oem);
  if (holds_byte_over_ascii(name)) add(NameCoding::Utf8);
  return readings;
}

// A path, a drive or an NTFS stream ("x.mp3:hidden.mp3") is no name of a
// file of the current folder; judged on the name as the system reads it,
// where the second byte of a double-byte character may be 0x5C.
bool is_plain_name(const wchar_t* name) {
  return std::wcspbrk(name, L"\\/:") == nullptr;
}

// Whether the open `file` lies in the current folder or below it, wherever
// the name that reached it pointed. Asked of every listed file: a link that
// wine resolves on the Unix side shows no reparse point at all. Where the
// names differ in letter case alone, the folders' file IDs decide.
bool lies_in_current_folder(HANDLE file) {
  const CurrentFolder& folder = current_folder();
  if (folder.path.empty()) return false;
  const std::wstring_view name = final_path_of(file, scratch);
  std::size_t folder_units = 0;
  switch (where_file_lies(folder.path, name, folder_units)) {
    case FileLies::Within:
      return true;
    case FileLies::WithinButForCase:
      return names_folder({name.data(), folder_units}, folder.identity);
    case FileLies::Outside:
      break;
  }
  return false;
}

FileLies where_file_lies(std::wstring_view folder, std::wstring_view file,
                         std::size_t& folder_units) {
  folder_units = 0;
  if (folder.empty() || file.empty() || is_unc(folder) != is_unc(file)) {
    return FileLies::Outside;
  }
  folder = without_prefix(folder);
  const std::size_t file_prefix = file.size() - without_prefix(file).size();
  file = without_prefix(file);
  while (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
  if (file.size() <= folder.size() + 1 || file[folder.size()] != L'\\') {
    return FileLies::Outside;
  }
  folder_units = file_prefix + folder.size();
  if (std::wmemcmp(folder.data(), file.data(), folder.size()) == 0) {
    return FileLies::Within;
  }
  return ::CompareStringOrdinal(folder.data(), static_cast<int>(folder.size()),
                                file.data(), static_cast<int>(folder.size()),
                                TRUE) == CSTR_EQUAL
             ? FileLies::WithinButForCase
             : FileLies::Outside;
}

bool has_lead_bytes() {
  CPINFO info{};
  return ::GetCPInfo(CP_ACP, &info) != 0 && info.MaxCharSize == 2;
}

bool is_lead_byte(char byte) {
  return ::IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0;
}

bool takes_windows_switches() { return true; }

int argument_count(int /*argc*/, const char* const* /*argv*/) {
  const int count = wide_arguments().count;
  return count > 1 ? count - 1 : 0;
}

Argument argument_at(const char* const* /*argv*/, int index) {
  // An argument's UTF-8 and ANSI bytes, held until the next call: a
  // command line is at most 32,767 units long.
  static std::array<char, 98304> text;
  static std::array<char, 65536> bytes;
  const wchar_t* wide = wide_arguments().values[index + 1];
  return {narrow(wide, CP_UTF8, text), narrow(wide, CP_ACP, bytes),
          NameCoding::Utf8};
}

OpenError enter_folder(std::string_view name, NameCoding coding) {
  // The folder the process started in, kept from the first call on: a
  // process's current folder cannot be renamed meanwhile.
  static WidePath start{};
  static DWORD start_units = 0;
  if (start_units == 0) {
    start_units = ::GetCurrentDirectoryW(PATH_CAPACITY, start.data());
  }
  const bool started = start_units > 0 && start_units < PATH_CAPACITY;
  WidePath& wide = scratch.units;
  const int units =
      name.empty()
          ? 0
          : ::MultiByteToWideChar(code_page_of(coding), 0, name.data(),
                                  static_cast<int>(name.size()), wide.data(),
                                  static_cast<int>(PATH_CAPACITY - 1));
  if (units <= 0 || !started) return ENOENT;
  wide[static_cast<std::size_t>(units)] = L'\0';
  if (::SetCurrentDirectoryW(start.data()) == 0 ||
      ::SetCurrentDirectoryW(wide.data()) == 0) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_DIRECTORY) return ENOTDIR;
    return error_number(error);
  }
  return 0;
}

bool find_name_but_for_case(const char* name, std::span<char> found) {
  WideName wide{};
  if (!widen(name, NameCoding::Ansi, wide)) return false;
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(wide.data(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return !narrow(entry.cFileName, CP_ACP, found).empty();
}

}  // namespace wyvo::platform
