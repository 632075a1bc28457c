// The platform seam on Windows, through the wide Win32 calls. A listed name
// is converted to UTF-16 before anything else is done with it: bytes are
// read in the ANSI code page, as Total Commander writes them, then in the
// OEM code page (Far Manager's and DOS Navigator's), then, when they are
// well-formed UTF-8 with a byte over 0x7F, as UTF-8 (Notepad's and VS
// Code's default save); a list that starts with a byte order mark holds
// UTF-8 names only. The system itself matches names regardless of case.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <tuple>

#include "platform/platform.h"
#include "platform/text.h"
#include "platform/windows_faults.h"
#include "platform/windows_rules.h"

namespace wyvo::platform {

namespace {

// A NativeHandle holds a HANDLE, which is a pointer: the cast is the point.
HANDLE handle_of(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

bool close_handle(NativeHandle handle) {
  const bool fails = faults::close_fails(handle_of(handle));
  const bool closed = ::CloseHandle(handle_of(handle)) != 0;
  faults::after_close();
  return closed && !fails;
}

namespace {

// Longer than any name in UTF-16: a listed name is at most 127 bytes.
constexpr std::size_t WIDE_CAPACITY = 256;
using WideName = std::array<wchar_t, WIDE_CAPACITY>;

// Set once by set_up_console(): standard output is a console.
bool output_is_console = false;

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

// The ways a name of a list is read, in order; `count` of them apply.
struct Readings {
  std::array<NameCoding, 3> codings{};
  std::array<WideName, 3> names{};
  int count = 0;
};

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
  static WidePath current{};
  static CurrentFolder folder;
  static CurrentFolder none;
  const DWORD units = ::GetCurrentDirectoryW(PATH_CAPACITY, current.data());
  if (units == 0 || units >= PATH_CAPACITY) return none;
  if (std::wcscmp(current.data(), asked_for.data()) == 0) return folder;
  asked_for = current;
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

// Whether the open `file` lies in the current folder or below it, wherever
// the name that reached it pointed. Asked of every listed file: a link that
// wine resolves on the Unix side shows no reparse point at all. Where the
// names differ in letter case alone, the folders' file IDs decide.
bool lies_in_current_folder(HANDLE file) {
  static ObjectName path{};
  const CurrentFolder& folder = current_folder();
  if (folder.path.empty()) return false;
  const std::wstring_view name = final_path_of(file, path);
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

OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  position.OffsetHigh =
      static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return position;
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

// A pipe of a mintty or MSYS terminal, which Git Bash's programs see as
// their standard output: named \msys-...-ptyN-to-master or \cygwin-....
bool is_terminal_pipe(HANDLE output) {
  if (::GetFileType(output) != FILE_TYPE_PIPE) return false;
  struct {
    FILE_NAME_INFO info;
    // Room for the name that FileNameInfo writes past its first unit.
    // cppcheck-suppress unusedStructMember
    wchar_t more[MAX_PATH];
  } name{};
  if (::GetFileInformationByHandleEx(output, FileNameInfo, &name,
                                     sizeof name) == 0) {
    return false;
  }
  const std::size_t units = name.info.FileNameLength / sizeof(wchar_t);
  const std::wstring_view text(name.info.FileName,
                               units < MAX_PATH ? units : MAX_PATH);
  return (text.starts_with(L"\\msys-") || text.starts_with(L"\\cygwin-")) &&
         text.find(L"-pty") != std::wstring_view::npos;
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

namespace {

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

}  // namespace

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

namespace {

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

namespace {

// How long a console of the tool's own stays open for the report to be read.
constexpr DWORD CLOSING_WAIT_MS = 5 * 60 * 1000;

// Whether the console has a window, and whether a person can see it: a
// console made for a program started hidden (a scheduled task, a script's
// hidden window) has one nobody sees, and so has wine's on a Unix terminal.
// user32 is loaded only here, once every other reason to wait holds, so
// that a run that does not wait loads nothing more.
ConsoleWindow console_window() {
  const HWND window = ::GetConsoleWindow();
  if (window == nullptr) return ConsoleWindow::None;
  const HMODULE user32 = ::LoadLibraryW(L"user32.dll");
  if (user32 == nullptr) return ConsoleWindow::Hidden;
  using WindowQuestion = BOOL(WINAPI*)(HWND);
  const auto ask = [&](const char* question) {
    const auto call = reinterpret_cast<WindowQuestion>(
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, question)));
    return call != nullptr && call(window) != 0;
  };
  if (!ask("IsWindowVisible")) return ConsoleWindow::Hidden;
  // A minimised window shows nothing of the report either.
  return ask("IsIconic") ? ConsoleWindow::Minimised : ConsoleWindow::Visible;
}

// The console as the run ends, asked in the order that lets the last
// question, the window's, go unasked whenever an earlier answer says no.
bool console_waits(HANDLE input, HANDLE output) {
  DWORD mode = 0;
  DWORD processes[2] = {};
  ConsoleAtEnd console{::GetConsoleProcessList(processes, 2),
                       ::GetConsoleMode(input, &mode) != 0,
                       ::GetConsoleMode(output, &mode) != 0,
                       ConsoleWindow::None};
  console.window =
      waits_for_enter({console.processes, console.input_is_console,
                       console.output_is_console, ConsoleWindow::Visible})
          ? console_window()
          : ConsoleWindow::None;
  return waits_for_enter(console);
}

// At the end of every run, also a fatal one: the report is written out, then
// the console waits for Enter, at most CLOSING_WAIT_MS, before it closes.
// Keys typed during the run are dropped first, so that an early Enter does
// not close the window unread; only Enter closes it.
const char* closing_prompt_text = "";

void wait_for_enter_before_closing() {
  std::fflush(stdout);
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  ::FlushConsoleInputBuffer(input);
  // The prompt is ASCII: each byte is its character.
  std::array<wchar_t, 128> ask{};
  std::size_t units = 0;
  ask[units++] = L'\r';
  ask[units++] = L'\n';
  for (const char* at = closing_prompt_text;
       *at != '\0' && units < ask.size() - 2; ++at) {
    ask[units++] = static_cast<wchar_t>(static_cast<unsigned char>(*at));
  }
  ask[units++] = L'\r';
  ask[units++] = L'\n';
  DWORD written = 0;
  ::WriteConsoleW(::GetStdHandle(STD_OUTPUT_HANDLE), ask.data(),
                  static_cast<DWORD>(units), &written, nullptr);
  const ULONGLONG end = ::GetTickCount64() + CLOSING_WAIT_MS;
  for (ULONGLONG now = ::GetTickCount64(); now < end;
       now = ::GetTickCount64()) {
    if (::WaitForSingleObject(input, static_cast<DWORD>(end - now)) !=
        WAIT_OBJECT_0) {
      return;
    }
    INPUT_RECORD event{};
    DWORD read = 0;
    if (::ReadConsoleInputW(input, &event, 1, &read) == 0) return;
    if (read == 1 && event.EventType == KEY_EVENT &&
        event.Event.KeyEvent.bKeyDown != 0 &&
        event.Event.KeyEvent.wVirtualKeyCode == VK_RETURN) {
      return;
    }
  }
}

}  // namespace

bool waits_for_enter(const ConsoleAtEnd& console) {
  return console.processes == 1 && console.input_is_console &&
         console.output_is_console && console.window == ConsoleWindow::Visible;
}

namespace {

// Decided when the console is set up: by then the console is what the run
// will end in.
void wait_at_end_if_someone_sees_it() {
  if (console_waits(::GetStdHandle(STD_INPUT_HANDLE),
                    ::GetStdHandle(STD_OUTPUT_HANDLE))) {
    std::atexit(wait_for_enter_before_closing);
  }
}

}  // namespace

bool set_up_console(const char* closing_prompt) {
  closing_prompt_text = closing_prompt;
  keep_standard_streams_open();
  // isatty() is also true for NUL and COM ports; a console has a mode.
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  output_is_console = ::GetConsoleMode(output, &mode) != 0;
  wait_at_end_if_someone_sees_it();
  // The C runtime takes _IOLBF for full buffering, and wants a size; the
  // report flushes each line itself on a terminal.
  std::setvbuf(stdout, nullptr, _IOFBF, 65536);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return output_is_console || is_terminal_pipe(output);
}

bool console_takes_characters() { return output_is_console; }

std::size_t to_utf16(std::string_view text, NameCoding coding,
                     std::span<char16_t> out) {
  if (text.empty()) return 0;
  const int units = ::MultiByteToWideChar(
      code_page_of(coding), 0, text.data(), static_cast<int>(text.size()),
      reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
  return units > 0 ? static_cast<std::size_t>(units) : 0;
}

bool terminal_takes_utf8() { return true; }

bool has_lead_bytes() {
  CPINFO info{};
  return ::GetCPInfo(CP_ACP, &info) != 0 && info.MaxCharSize == 2;
}

bool is_lead_byte(char byte) {
  return ::IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0;
}

namespace {

// Writes `text` to the console of the standard stream `stream` in one call.
bool write_to_console(DWORD stream, std::span<const char16_t> text) {
  DWORD written = 0;
  return ::WriteConsoleW(::GetStdHandle(stream), text.data(),
                         static_cast<DWORD>(text.size()), &written,
                         nullptr) != 0 &&
         written == text.size();
}

}  // namespace

bool write_console(std::span<const char16_t> text) {
  return write_to_console(STD_OUTPUT_HANDLE, text);
}

bool takes_windows_switches() { return true; }

namespace {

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

int argument_count(int /*argc*/, const char* const* /*argv*/) {
  const int count = wide_arguments().count;
  return count > 1 ? count - 1 : 0;
}

Argument argument_at(const char* const* /*argv*/, int index,
                     ArgumentRoom& room) {
  const wchar_t* wide = wide_arguments().values[index + 1];
  return {narrow(wide, CP_UTF8, room.text), narrow(wide, CP_ACP, room.bytes),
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
  static WidePath wide{};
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

bool error_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool error_console_takes_characters() { return error_is_terminal(); }

bool write_error_console(std::span<const char16_t> text) {
  return write_to_console(STD_ERROR_HANDLE, text);
}

}  // namespace wyvo::platform
