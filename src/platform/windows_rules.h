// The rules of the Windows seam that are decisions on plain values, so that
// they can be tested alone: where a file lies, and when the console waits.
#ifndef WYVO_PLATFORM_WINDOWS_RULES_H_
#define WYVO_PLATFORM_WINDOWS_RULES_H_

#include <string_view>

namespace wyvo::platform {

// wyvo.exe writes a listed file only when it lies in the current folder or
// below it, however links, junctions or mount points led there.
// Whether the path `file` names an entry in the folder `folder` or below
// it. Both are full paths of one form: the system's names of open files
// (\Device\HarddiskVolume3\...), or paths where the "\\?\" and "\\?\UNC\"
// forms equal "C:\..." and "\\server\...". Names compare as Windows
// compares them (regardless of case), and a trailing separator of the
// folder counts for nothing.
[[nodiscard]] bool lies_within(std::wstring_view folder,
                               std::wstring_view file);

// What the console the tool runs in is like, when its run ends.
// A window that is minimised (iconic) shows nothing of the report.
enum class ConsoleWindow { None, Hidden, Minimised, Visible };
struct ConsoleAtEnd {
  unsigned processes;      // attached to the console, the tool among them
  bool input_is_console;   // standard input reads the console
  bool output_is_console;  // standard output writes to it
  ConsoleWindow window;
};

// Whether the tool asks for Enter before its console closes: only when the
// console is its alone (as when Explorer or a shortcut started it, and the
// window closes with the tool, report and all), its standard input and
// output are that console, and a person can see the window.
[[nodiscard]] bool waits_for_enter(const ConsoleAtEnd& console);

}  // namespace wyvo::platform

#endif  // WYVO_PLATFORM_WINDOWS_RULES_H_
