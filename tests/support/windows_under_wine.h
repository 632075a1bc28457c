// The tool under test, and what the tests of the Windows build need under
// wine, which runs wyvo.exe in place of the Linux build.
#ifndef WYVO_TESTS_SUPPORT_WINDOWS_UNDER_WINE_H_
#define WYVO_TESTS_SUPPORT_WINDOWS_UNDER_WINE_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace wyvo::testing {

// The tool under test: WYVO_TOOL when set (such as a wyvo.exe, run through
// WYVO_TOOL_WRAPPER=wine), else the tool of this build.
std::string tool_path();

// True when the tool under test is the Windows build. Its report is compared
// with its CR LF line ends read as LF; where Windows' own rules differ, the
// tests expect what Windows does.
bool windows_tool();

// The name on this file system of the file that the tool under test reaches
// for the listed bytes `listed`: the same bytes, but for the Windows build
// with a list without byte order mark, which reads them in its ANSI code page
// (Windows-1252 under wine's default locale) and whose files wine keeps in
// UTF-8.
std::string name_on_disk(std::string_view listed, bool utf8_list = false);

// What a terminal shows without its cursor controls, which wine's console
// adds around lines.
std::string without_cursor_controls(const std::string& shown);

// Makes the file `name` of the current folder holding `bytes`. For the
// Windows build the name is read in `code_page` ("acp", "oem" or "utf8") and
// the file made through the wide API, under wine, as Windows programs make
// them (WYVO_WINDOWS_FILES names the helper that does it); elsewhere the
// name is those bytes.
[[nodiscard]] bool make_file_as_the_system_does(std::string_view name,
                                                const char* code_page,
                                                std::string_view bytes);

// The same helper's other jobs, for the Windows build only: marks a file
// read-only (attrib +r).
[[nodiscard]] bool mark_read_only_as_windows(std::string_view name);

// Holds the file `name` open for writing, as another Windows program would,
// sharing nothing or, with `sharing`, reading and writing, until the
// returned stream is closed (pclose): the Windows build only; nullptr when
// it could not.
[[nodiscard]] std::FILE* hold_open_as_windows(std::string_view name,
                                              bool sharing = false);

// The wine locale the Windows tests run in ("ru", "ja"), or "" for wine's
// default (code pages 1252 and 437): WYVO_WINE_LOCALE.
std::string wine_locale();

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_WINDOWS_UNDER_WINE_H_
