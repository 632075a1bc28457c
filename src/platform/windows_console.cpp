// The platform seam on Windows, its console: the standard streams, the
// report written as characters to a console, and the wait for Enter before
// a console window of the tool's own closes, when a person can see it.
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
#include <string_view>
#include <tuple>

#include "platform/platform.h"
#include "platform/windows_internal.h"
#include "platform/windows_rules.h"

namespace wyvo::platform {
namespace {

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

// Decided when the console is set up: by then the console is what the run
// will end in.
void wait_at_end_if_someone_sees_it() {
  if (console_waits(::GetStdHandle(STD_INPUT_HANDLE),
                    ::GetStdHandle(STD_OUTPUT_HANDLE))) {
    std::atexit(wait_for_enter_before_closing);
  }
}

// Writes `text` to the console of the standard stream `stream` in one call.
bool write_to_console(DWORD stream, std::span<const char16_t> text) {
  DWORD written = 0;
  return ::WriteConsoleW(::GetStdHandle(stream), text.data(),
                         static_cast<DWORD>(text.size()), &written,
                         nullptr) != 0 &&
         written == text.size();
}

}  // namespace

bool waits_for_enter(const ConsoleAtEnd& console) {
  return console.processes == 1 && console.input_is_console &&
         console.output_is_console && console.window == ConsoleWindow::Visible;
}

StreamFacts set_up_console(const char* closing_prompt) {
  closing_prompt_text = closing_prompt;
  keep_standard_streams_open();
  // isatty() is also true for NUL and COM ports; a console has a mode.
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  const bool console = ::GetConsoleMode(output, &mode) != 0;
  wait_at_end_if_someone_sees_it();
  // The C runtime takes _IOLBF for full buffering, and wants a size; the
  // report flushes each line itself on a terminal.
  std::setvbuf(stdout, nullptr, _IOFBF, 65536);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  // A terminal that is no console (mintty) is taken for UTF-8.
  return {.terminal = console || is_terminal_pipe(output),
          .takes_characters = console,
          .utf8 = true};
}

StreamFacts error_stream() {
  DWORD mode = 0;
  const bool console =
      ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
  return {.terminal = console, .takes_characters = console, .utf8 = true};
}

std::size_t to_utf16(std::string_view text, NameCoding coding,
                     std::span<char16_t> out) {
  if (text.empty()) return 0;
  const int units = ::MultiByteToWideChar(
      code_page_of(coding), 0, text.data(), static_cast<int>(text.size()),
      reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
  return units > 0 ? static_cast<std::size_t>(units) : 0;
}

bool write_console(std::span<const char16_t> text) {
  return write_to_console(STD_OUTPUT_HANDLE, text);
}

bool write_error_console(std::span<const char16_t> text) {
  return write_to_console(STD_ERROR_HANDLE, text);
}

}  // namespace wyvo::platform
