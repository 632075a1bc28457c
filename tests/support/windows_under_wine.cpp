// The tool under test, and what the tests of the Windows build need under
// wine: its names as this file system holds them, and files made, marked
// and held as Windows programs do, by the helper wyvo_windows_files.exe.
#include "support/windows_under_wine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "support/bytes.h"

namespace wyvo::testing {
namespace {

// Windows-1252's bytes 0x80 to 0x9F as Unicode; 0 where it has none. The
// bytes from 0xA0 on are Latin-1's.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one to three bytes, so `code` must lie below 0x10000, which a table entry or a single
// byte does. 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string tool_path() {
  const char* tool = std::getenv("WYVO_TOOL");
  // A variable that is set but empty counts as unset.
  return tool != nullptr && *tool != '\0' ? tool : WYVO_BINARY;
}

// Goes by the path's ending alone, letter case included.
bool windows_tool() { return tool_path().ends_with(".exe"); }

std::string name_on_disk(std::string_view listed, bool utf8_list) {
  if (!windows_tool() || utf8_list) return std::string(listed);
  std::string name;
  for (const char byte : listed) {
    // A plain char may be signed: without the cast, bytes from 0x80 on could turn negative and
    // miss the table's range.
    const auto code = static_cast<unsigned char>(byte);
    // Byte 0x80 takes table entry 0 and becomes E2 82 AC; 0xE9 lies past the table, stands for
    // itself and becomes C3 A9.
    append_utf8(name, code >= 0x80 && code < 0xA0 ? CP1252_HIGH[code - 0x80]
                                                  : char32_t{code});
  }
  return name;
}

namespace {

// Two digits a byte, so that blanks, quotes and bytes beyond ASCII pass through the shell and wine
// unchanged: "a b" becomes 612062.
std::string hex_of(std::string_view bytes) {
  static const char* const DIGITS = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    hex += DIGITS[code >> 4];
    hex += DIGITS[code & 15];
  }
  return hex;
}

// `arguments` reaches the shell unquoted, so callers pass plain words and hex only. The helper's
// output is dropped; its exit status alone decides the result.
bool run_windows_files(const std::string& arguments) {
  const char* helper = std::getenv("WYVO_WINDOWS_FILES");
  if (helper == nullptr) {
    ADD_FAILURE() << "WYVO_WINDOWS_FILES names no helper";
    return false;
  }
  return std::system(("wine '" + std::string(helper) + "' " + arguments +
                      " >/dev/null 2>&1")
                         .c_str()) == 0;
}

}  // namespace

bool make_file_as_the_system_does(std::string_view name, const char* code_page,
                                  std::string_view bytes) {
  if (!windows_tool()) return write_file(std::string(name), bytes);
  return run_windows_files("make " + hex_of(name) + " " + code_page + " " +
                           hex_of(bytes));
}

bool mark_read_only_as_windows(std::string_view name) {
  return run_windows_files("readonly " + hex_of(name) + " acp");
}

std::FILE* hold_open_as_windows(std::string_view name, bool sharing) {
  const char* helper = std::getenv("WYVO_WINDOWS_FILES");
  if (helper == nullptr) return nullptr;
  const std::string said = "held-" + hex_of(name);
  // A file left by an earlier holder of this name could end the wait below before the new helper
  // has opened anything.
  std::remove(said.c_str());
  // The pipe feeds the helper's standard input and popen gives one direction only, so its answer
  // comes back through the file `said`.
  std::FILE* holder = ::popen(
      ("wine '" + std::string(helper) + "' " + (sharing ? "write " : "hold ") +
       hex_of(name) + " acp >" + said + " 2>/dev/null")
          .c_str(),
      "w");
  if (holder == nullptr) return nullptr;
  // It says "held" once the file is open.
  for (int tries = 0; tries < 600 && read_file(said).empty(); ++tries) {
    ::usleep(50'000);
  }
  // After 600 tries of 50 ms, about 30 seconds, the file may still be empty; that, like any other
  // answer, counts as not held.
  const bool held = read_file(said).starts_with("held");
  std::remove(said.c_str());
  if (!held) {
    ::pclose(holder);
    return nullptr;
  }
  // The caller owns the stream; pclose ends the helper's input and waits for the command to exit.
  return holder;
}

std::string wine_locale() {
  const char* locale = std::getenv("WYVO_WINE_LOCALE");
  return locale != nullptr ? locale : "";
}

std::string without_cursor_controls(const std::string& shown) {
  // Matches ESC, "[", any digits, ";" or "?", then one letter: "\x1B[?25lok\x1B[K" leaves "ok".
  // Sequences that lack the "[" stay.
  static const std::regex control("\x1B\\[[0-9;?]*[A-Za-z]");
  return std::regex_replace(shown, control, "");
}

}  // namespace wyvo::testing
