// Looks at and starts console programs on Windows, for the tests of the
// console window's wait under wine on a virtual display:
//   wyvo_windows_console screen NAME FILE
//       writes the text of the console window of the running program NAME
//       (its file name, such as wyvo.exe) to FILE in UTF-8, a line per row,
//       blanks at the rows' ends left out
//   wyvo_windows_console nowindow COMMAND_LINE
//       runs COMMAND_LINE as a program started with CREATE_NO_WINDOW (a
//       console of its own that has no window) and ends with its status
// Exit status 0 when it was done, 1 when not, 2 for a wrong call.
#include <windows.h>

// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

DWORD process_named(const std::wstring& name) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more != 0;
       more = ::Process32NextW(snapshot, &entry)) {
    if (::_wcsicmp(entry.szExeFile, name.c_str()) == 0)
      found = entry.th32ProcessID;
  }
  ::CloseHandle(snapshot);
  return found;
}

std::wstring widen(const char* text) {
  std::wstring wide(std::strlen(text) + 1, L'\0');
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(),
                                          static_cast<int>(wide.size()));
  wide.resize(units > 0 ? static_cast<std::size_t>(units - 1) : 0);
  return wide;
}

int write_screen(const char* program, const char* file) {
  const DWORD process = process_named(widen(program));
  if (process == 0) return 1;
  ::FreeConsole();
  if (::AttachConsole(process) == 0) return 1;
  const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (screen == INVALID_HANDLE_VALUE ||
      ::GetConsoleScreenBufferInfo(screen, &info) == 0) {
    return 1;
  }
  std::string text;
  std::vector<wchar_t> row(static_cast<std::size_t>(info.dwSize.X));
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    if (::ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X,
                                      COORD{0, y}, &read) == 0) {
      return 1;
    }
    while (read > 0 && row[read - 1] == L' ') --read;
    char bytes[4096];
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(read),
                              bytes, sizeof bytes, nullptr, nullptr);
    text.append(bytes, static_cast<std::size_t>(size > 0 ? size : 0));
    text += '\n';
  }
  ::FreeConsole();
  std::FILE* out = std::fopen(file, "wb");
  if (out == nullptr) return 1;
  const bool wrote =
      std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && wrote ? 0 : 1;
}

int run_without_window(const char* command_line) {
  std::wstring line = widen(command_line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &started) == 0) {
    return 1;
  }
  ::WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 1;
  ::GetExitCodeProcess(started.hProcess, &status);
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "screen") == 0) {
    return write_screen(argv[2], argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "nowindow") == 0) {
    return run_without_window(argv[2]);
  }
  return 2;
}
