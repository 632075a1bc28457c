// The floor on Windows: only what tagging a folder cannot avoid there. It
// reads both input files whole, and per listed file reads its name in the
// ANSI code page and calls CreateFileW (read-write), GetFileSizeEx, ReadFile
// of 3 bytes at L - 128, WriteFile of 128 bytes and CloseHandle; the report
// is written in large blocks, but on a console each name line at once,
// before its file is written, as a tool must that shows the file it is on. With --ask-names it also asks each opened
// file's name of the system once (NtQueryObject), as a tool must that writes
// only files that lie in its folder. It checks nothing that the timing does
// not need.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The list is loaded whole and split in place, so a name or description is a pointer into that
// buffer, which must live until the loop ends. One 128-byte record is prepared before the loop,
// and only its title changes per entry. Each entry goes into the report buffer first, then its
// file is opened and the record replaces an old one at the end or is appended.
constexpr std::size_t REPORT_BLOCK = 1 << 20;

// Length -1 converts the terminator too, so the wide name ends in NUL. A name needing over 512
// units gives 0 and counts as a failed open.
HANDLE open_wide(const char* name, DWORD rights, DWORD sharing) {
  wchar_t wide[512];
  const int units = ::MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 512);
  if (units <= 0) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(wide, rights, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Carries the offset in the call itself, so no separate seek is needed. An offset of 4294967301
// splits into OffsetHigh 1 and Offset 5.
OVERLAPPED at(LONGLONG offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// The whole file in a malloc'd buffer, its size in `size`.
char* read_whole(const char* name, std::size_t& size) {
  size = 0;
  const HANDLE file = open_wide(name, GENERIC_READ, FILE_SHARE_READ);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER length{};
  ::GetFileSizeEx(file, &length);
  // The extra byte keeps the request above zero for an empty file, as malloc(0) may return null,
  // which main takes for a missing file.
  char* bytes = static_cast<char*>(std::malloc(length.QuadPart + 1));
  DWORD got = 0;
  ::ReadFile(file, bytes, static_cast<DWORD>(length.QuadPart), &got, nullptr);
  size = got;
  ::CloseHandle(file);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ask_names = argc > 1 && std::strcmp(argv[1], "--ask-names") == 0;
  // Room for the longest name the system gives, after its header.
  static struct {
    UNICODE_STRING name;
    wchar_t units[32768];
  } object_name;
  std::size_t settings_size = 0;
  std::size_t list_size = 0;
  char* settings = read_whole("wyvo.cfg", settings_size);
  char* list = read_whole("descript.ion", list_size);
  if (settings == nullptr || list == nullptr) return 1;
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  const bool console = ::GetConsoleMode(out, &mode) != 0;
  unsigned char record[128];
  std::memset(record, ' ', sizeof record);
  std::memcpy(record, "TAG", 3);
  record[127] = 255;

  static char report[REPORT_BLOCK + 4096];
  std::size_t pending = 0;
  unsigned count = 0;
  char* line_at = list;
  char* const list_end = list + list_size;
  while (line_at < list_end) {
    char* end =
        static_cast<char*>(std::memchr(line_at, '\n', list_end - line_at));
    if (end == nullptr) end = list_end;
    char* line = line_at;
    std::size_t length = end - line_at;
    line_at = end + 1;
    if (length > 0 && line[length - 1] == '\r') --length;
    if (length == 0) continue;
    char* name = line;
    char* stop = nullptr;
    if (line[0] == '"') {
      name = line + 1;
      stop = static_cast<char*>(std::memchr(name, '"', length - 1));
    } else {
      stop = static_cast<char*>(std::memchr(line, ' ', length));
    }
    if (stop == nullptr) continue;
    *stop = '\0';
    const std::size_t separator = line[0] == '"' ? 2 : 1;
    const char* description =
        stop + separator <= line + length ? stop + separator : stop;
    std::memset(record + 3, ' ', 30);
    std::memcpy(record + 3, description,
                std::min<std::size_t>(30, line + length - description));

    const std::size_t name_length = stop - name;
    std::memcpy(report + pending, name, name_length);
    pending += name_length;
    report[pending++] = '\r';
    report[pending++] = '\n';
    if (console) {
      DWORD written = 0;
      ::WriteFile(out, report, static_cast<DWORD>(pending), &written, nullptr);
      pending = 0;
    }
    const HANDLE file =
        open_wide(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    if (file != INVALID_HANDLE_VALUE) {
      if (ask_names) {
        ULONG got = 0;
        ::NtQueryObject(file, static_cast<OBJECT_INFORMATION_CLASS>(1),
                        &object_name, sizeof object_name, &got);
      }
      LARGE_INTEGER size{};
      ::GetFileSizeEx(file, &size);
      LONGLONG position = size.QuadPart;
      char marker[3] = {};
      DWORD moved = 0;
      OVERLAPPED read_at = at(position - 128);
      if (position >= 128 &&
          ::ReadFile(file, marker, 3, &moved, &read_at) != 0 && moved == 3 &&
          std::memcmp(marker, "TAG", 3) == 0) {
        position -= 128;
      }
      OVERLAPPED write_at = at(position);
      ::WriteFile(file, record, sizeof record, &moved, &write_at);
      ::CloseHandle(file);
      ++count;
    }
    if (pending >= REPORT_BLOCK) {
      DWORD written = 0;
      ::WriteFile(out, report, static_cast<DWORD>(pending), &written, nullptr);
      pending = 0;
    }
  }
  pending += std::snprintf(report + pending, 64,
                           "\r\nTotal %u files. End Of Mission...\r\n", count);
  DWORD written = 0;
  ::WriteFile(out, report, static_cast<DWORD>(pending), &written, nullptr);
  std::free(list);
  std::free(settings);
  return 0;
}
