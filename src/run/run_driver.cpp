#include "run/run_driver.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "input/description_list.h"
#include "input/line_reader.h"
#include "input/settings.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "run/fatal_exit.h"
#include "run/report_lines.h"
#include "tag/mp3_file.h"

namespace wyvo {
namespace {

constexpr const char* SETTINGS_FILE_NAME = "wyvo.cfg";
constexpr const char* DESCRIPTION_LIST_NAME = "descript.ion";
constexpr const char* SETTINGS_OPEN_FAILURE = "Error open wyvo.cfg";
constexpr const char* DESCRIPTION_LIST_OPEN_FAILURE = "Error open descript.ion";
// The tool's own reasons for not opening an input.
constexpr const char* CASE_AMBIGUOUS_TEXT =
    "more than one name differs only in letter case";
constexpr const char* UTF32_TEXT =
    "text in UTF-32 (save it as ANSI, UTF-8 or UTF-16)";
constexpr const char* WIDE_WITHOUT_MARK_TEXT =
    "text in UTF-16 or UTF-32 without a byte order mark (save it as ANSI, "
    "UTF-8 or UTF-16)";

// The words that ask for the usage and the version; some only where the
// system's programs take switches the Windows way.
struct Word {
  std::string_view text;
  bool every_system;
};
constexpr Word HELP_WORDS[] = {
    {"--help", true}, {"-h", true},     {"-?", true},    {"/?", true},
    {"/h", false},    {"/help", false}, {"-help", false}};
constexpr Word VERSION_WORDS[] = {
    {"--version", true}, {"/version", false}, {"-version", false}};
constexpr std::string_view END_OF_OPTIONS = "--";

const char* open_failure_text(platform::OpenError error) {
  if (error == platform::CASE_AMBIGUOUS) return CASE_AMBIGUOUS_TEXT;
  return std::strerror(error);
}

// Opens the input file `name` into `input`; when it cannot be opened, or
// holds text in UTF-32 or in UTF-16 without a mark, reports it with `prefix` on
// `errors` and says no. A name that is not there but with ".txt" after it, as
// Notepad saves, is named on a second line.
bool open_or_report(const char* name, const char* prefix, TextInput& input,
                    const Report& errors) {
  platform::InputOpen opened = platform::open_input(name);
  if (!opened.file.is_open()) {
    report_open_failure(errors, prefix, open_failure_text(opened.error));
    std::array<char, 64> with_txt{};
    std::array<char, 256> found{};
    if (opened.error == ENOENT &&
        std::snprintf(with_txt.data(), with_txt.size(), "%s.txt", name) > 0 &&
        platform::find_name_but_for_case(with_txt.data(), found)) {
      report_saved_as_txt(errors, found.data(), name);
    }
    return false;
  }
  input = TextInput(std::move(opened.file));
  if (const TextInput::Unreadable unreadable = input.unreadable();
      unreadable != TextInput::Unreadable::No) {
    report_open_failure(errors, prefix,
                        unreadable == TextInput::Unreadable::Utf32
                            ? UTF32_TEXT
                            : WIDE_WITHOUT_MARK_TEXT);
    input.close();
    return false;
  }
  return true;
}

// How the report shows text of an input written as `coding` says, that names
// no file: in UTF-8 after a byte order mark or when it is UTF-8 beyond
// doubt, else in `code_page`.
platform::NameCoding shown_unreached(std::string_view text,
                                     platform::NameCoding coding,
                                     platform::NameCoding code_page) {
  if (coding == platform::NameCoding::Utf8 || is_utf8_beyond_ascii(text)) {
    return platform::NameCoding::Utf8;
  }
  return code_page;
}

bool holds_byte_over_ascii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char byte) {
    return static_cast<unsigned char>(byte) > 0x7F;
  });
}

}  // namespace

std::uint32_t tag_listed_files(TextInput& list, LineBuffer& line,
                               TagFields& fields, const Report& report) {
  std::uint32_t file_count = 0;
  // The code page that reached the list's files so far, for the names that
  // reach none: a list of OEM names is shown in OEM.
  platform::NameCoding list_code_page = platform::NameCoding::Ansi;
  while (read_line(list, line)) {
    const ParsedLine parsed = parse_listed_line(list, line, fields);
    const auto coding = list.began_with_mark() ? platform::NameCoding::Utf8
                                               : platform::NameCoding::Bytes;
    // How a name shows matters only where a console takes characters.
    const bool console = platform::console_takes_characters();
    if (const auto* entry = std::get_if<DescriptionEntry>(&parsed)) {
      platform::NameCoding shown =
          console ? platform::shown_coding(entry->name(), coding)
                  : platform::NameCoding::Bytes;
      // A name of ASCII alone reaches its file in any code page: it tells
      // nothing of the list's.
      if ((shown == platform::NameCoding::Ansi ||
           shown == platform::NameCoding::Oem) &&
          holds_byte_over_ascii(entry->name())) {
        list_code_page = shown;
      } else if (console && shown == platform::NameCoding::Bytes) {
        shown = shown_unreached(entry->name(), coding, list_code_page);
      }
      // The name shows before its file is opened, the reason after.
      print_name_line(report, entry->name(), shown);
      const UpdateOutcome outcome =
          update_mp3_file({entry->name(), coding}, fields);
      print_skip_line(report, entry->name(), outcome, shown);
      if (outcome != UpdateOutcome::NotMp3) ++file_count;
    } else if (const auto* too_long = std::get_if<NameTooLong>(&parsed)) {
      const platform::NameCoding shown =
          console ? shown_unreached(too_long->file_name, coding, list_code_page)
                  : platform::NameCoding::Bytes;
      print_name_line(report, too_long->file_name, shown);
      print_skip_line(report, too_long->file_name, SkipReason::NameTooLong,
                      shown);
    }
  }
  return file_count;
}

CommandLine read_command_line(int count, std::string_view first) {
  if (count == 0) return {Request::Run, 0};
  const bool windows = platform::takes_windows_switches();
  const auto is_one_of = [&](std::span<const Word> words) {
    return std::any_of(words.begin(), words.end(), [&](const Word& word) {
      return (word.every_system || windows) &&
             (windows ? same_but_for_case(first, word.text)
                      : first == word.text);
    });
  };
  if (is_one_of(HELP_WORDS)) return {Request::Usage, 0};
  if (is_one_of(VERSION_WORDS)) return {Request::Version, 0};
  if (first == END_OF_OPTIONS) return {Request::Run, 1};
  const bool option =
      first.starts_with('-') || (windows && first.starts_with('/'));
  return {option ? Request::UnknownOption : Request::Run, 0};
}

namespace {

// Tags the listed files of the current folder and prints its report after
// the banner. True when the part ended normally, false after an input
// error, which it has reported; the inputs are closed either way.
bool tag_folder(const Report& report, const Report& errors) {
  // Both files are opened before either is read, but for a look at the
  // settings file's first bytes: a file in UTF-32, or in UTF-16 without a
  // mark, ends the part there.
  TextInput settings;
  if (!open_or_report(SETTINGS_FILE_NAME, SETTINGS_OPEN_FAILURE, settings,
                      errors)) {
    return fatal_end({});
  }
  TextInput list;
  if (!open_or_report(DESCRIPTION_LIST_NAME, DESCRIPTION_LIST_OPEN_FAILURE,
                      list, errors)) {
    return fatal_end({&settings});
  }

  LineBuffer line{};
  TagFields fields;
  const MissingLine missing = read_settings(settings, line, fields);
  if (missing != MissingLine::None) {
    print_settings_error(report, missing);
    return fatal_end({&settings, &list});
  }
  print_settings_echo(report, fields,
                      settings.began_with_mark() ? platform::NameCoding::Utf8
                                                 : platform::NameCoding::Bytes);

  const std::uint32_t file_count = tag_listed_files(list, line, fields, report);

  list.close();
  settings.close();
  print_total(report, file_count);
  return true;
}

}  // namespace

int run_wyvo(const Report& report, const Report& errors) {
  print_banner(report);
  return tag_folder(report, errors) ? 0 : 1;
}

int run_folders(const Report& report, const Report& errors,
                const FolderNames& folders) {
  print_banner(report);
  platform::ArgumentRoom& room = *folders.room;
  bool failed = false;
  bool printed = false;
  for (int i = folders.first; i < folders.count; ++i) {
    const platform::Argument folder =
        platform::argument_at(folders.argv, i, room);
    if (const platform::OpenError error =
            platform::enter_folder(folder.text, folder.coding)) {
      report_folder_failure(errors, folder, std::strerror(error));
      failed = true;
      continue;
    }
    if (printed) print_part_break(report);
    printed = true;
    print_folder_line(report, folder);
    if (!tag_folder(report, errors)) failed = true;
  }
  return failed ? 1 : 0;
}

}  // namespace wyvo
