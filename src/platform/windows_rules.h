// The rules of the Windows seam that are decisions on plain values, so that
// they can be tested alone: where a file lies, and when the console waits.
#ifndef WYVO_PLATFORM_WINDOWS_RULES_H_
#define WYVO_PLATFORM_WINDOWS_RULES_H_

#include <cstddef>
#include <string_view>

namespace wyvo::platform {

// wyvo.exe writes a listed file only when it lies in the current folder or
// below it, however links, junctions or mount points led there.
// Where the path `file` names an entry, as against the folder `folder`:
// Within it or below it, compared unit for unit; WithinButForCase when the
// folder's part of `file` differs from `folder` in letter case alone (as
// Windows compares names), which only the two folders' file IDs can decide
// (a folder with case-sensitive names, or one WSL made, may hold both);
// else Outside. Both are full paths of one form: the system's names of open
// files (\Device\HarddiskVolume3\...), or paths where the "\\?\" and
// "\\?\UNC\" forms equal "C:\..." and "\\server\...". A trailing
// separator of the folder counts for nothing. `folder_units` is set to how
// many units of `file` name its folder part.
enum class FileLies { Within, WithinButForCase, Outside };
[[nodiscard]] FileLies where_file_lies(std::wstring_view folder,
                                       std::wstring_view file,
                                       std::size_t& folder_units);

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
