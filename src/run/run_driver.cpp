#include "run/run_driver.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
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
#include "report/name_shown.h"
#include "run/fatal_exit.h"
#include "run/report_lines.h"
#include "tag/mp3_file.h"

namespace wyvo {
namespace {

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

// `name` with ".txt" after it, as Notepad saves it, NUL-terminated in
// `out`; false when it does not fit.
bool name_with_txt(std::string_view name, std::span<char> out) {
  constexpr std::string_view TXT = ".txt";
  if (name.size() + TXT.size() >= out.size()) return false;
  char* end = std::copy(name.begin(), name.end(), out.data());
  *std::copy(TXT.begin(), TXT.end(), end) = '\0';
  return true;
}

// Opens the input `input` into `text`; when it cannot be opened, or holds
// text in UTF-32 or in UTF-16 without a mark, reports it on `errors` and
// says no. A name that is not there but with ".txt" after it, as Notepad
// saves, is named on a second line.
bool open_or_report(Input input, TextInput& text, const Report& errors) {
  const char* name = input_name(input);
  platform::InputOpen opened = platform::open_input(name);
  if (!opened.file.is_open()) {
    report_open_failure(errors, input, opened.error);
    std::array<char, 64> with_txt{};
    std::array<char, 256> found{};
    if (opened.error == ENOENT && name_with_txt(name, with_txt) &&
        platform::find_name_but_for_case(with_txt.data(), found)) {
      report_saved_as_txt(errors, found.data(), input);
    }
    return false;
  }
  text.open(std::move(opened.file));
  if (const TextInput::Unreadable unreadable = text.unreadable();
      unreadable != TextInput::Unreadable::No) {
    report_unreadable_input(errors, input, unreadable);
    text.close();
    return false;
  }
  return true;
}

}  // namespace

std::uint32_t tag_listed_files(TextInput& list, LineBuffer& line,
                               TagFields& fields, const Report& report) {
  std::uint32_t file_count = 0;
  const platform::NameCoding coding = list.began_with_mark()
                                          ? platform::NameCoding::Utf8
                                          : platform::NameCoding::Bytes;
  NameShown shown(report.takes_characters(), coding);
  while (read_line(list, line)) {
    const ParsedLine parsed = parse_listed_line(list, line, fields);
    if (const auto* entry = std::get_if<DescriptionEntry>(&parsed)) {
      // The file is opened, then its name shows, then the record goes in,
      // then the reason it was skipped: a run that is stopped still shows
      // the file it was on.
      const ListedName name{entry->name(), coding};
      OpenedMp3 opened = open_mp3_file(name);
      const platform::NameCoding as =
          shown.name(entry->name(), opened.reached_as());
      print_name_line(report, entry->name(), as);
      const UpdateOutcome outcome = write_mp3_record(opened, name, fields);
      print_skip_line(report, entry->name(), outcome, as);
      if (outcome != UpdateOutcome::NotMp3) ++file_count;
    } else if (const auto* too_long = std::get_if<NameTooLong>(&parsed)) {
      const platform::NameCoding as =
          shown.name(too_long->file_name, platform::NameCoding::Bytes);
      print_name_line(report, too_long->file_name, as);
      print_skip_line(report, too_long->file_name, SkipReason::NameTooLong, as);
    }
  }
  return file_count;
}

CommandLine read_command_line(int count, std::string_view first,
                              bool windows_switches) {
  if (count == 0) return {Request::Run, 0};
  const bool windows = windows_switches;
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
  if (!open_or_report(Input::Settings, settings, errors)) {
    return fatal_end({});
  }
  TextInput list;
  if (!open_or_report(Input::List, list, errors)) {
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
  bool failed = false;
  bool printed = false;
  for (int i = folders.first; i < folders.count; ++i) {
    const platform::Argument folder = platform::argument_at(folders.argv, i);
    if (const platform::OpenError error =
            platform::enter_folder(folder.text, folder.coding)) {
      report_folder_failure(errors, folder, error);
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
