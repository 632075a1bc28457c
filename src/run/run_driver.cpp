#include "run/run_driver.h"

#include <algorithm>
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

// Opens the input file `name`; when it cannot be opened, or holds UTF-32
// text, reports it with `prefix`, then ends the run, closing `open_files`.
// `input` takes the file.
void open_or_end(const char* name, const char* prefix, TextInput& input,
                 std::initializer_list<TextInput*> open_files) {
  platform::InputOpen opened = platform::open_input(name);
  if (!opened.file.is_open()) {
    report_open_failure(prefix, open_failure_text(opened.error));
    fatal_exit(open_files);
  }
  input = TextInput(std::move(opened.file));
  if (input.holds_utf32()) {
    report_open_failure(prefix, UTF32_TEXT);
    input.close();
    fatal_exit(open_files);
  }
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
    const ParsedLine parsed =
        parse_description_entry(line_content(line), fields);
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

Request request_of(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return Request::Run;
  const std::string_view first = argv[1];
  const bool windows = platform::takes_windows_switches();
  const auto is_one_of = [&](std::span<const Word> words) {
    return std::any_of(words.begin(), words.end(), [&](const Word& word) {
      return (word.every_system || windows) &&
             (windows ? same_but_for_case(first, word.text)
                      : first == word.text);
    });
  };
  if (is_one_of(HELP_WORDS)) return Request::Usage;
  if (is_one_of(VERSION_WORDS)) return Request::Version;
  if (first == END_OF_OPTIONS) return Request::Run;
  const bool option =
      first.starts_with('-') || (windows && first.starts_with('/'));
  return option ? Request::UnknownOption : Request::Run;
}

int run_wyvo(const Report& report) {
  print_banner(report);

  // Both files are opened before either is read, but for a look at the
  // settings file's first bytes: a file in UTF-32 ends the run there.
  TextInput settings;
  open_or_end(SETTINGS_FILE_NAME, SETTINGS_OPEN_FAILURE, settings, {});
  TextInput list;
  open_or_end(DESCRIPTION_LIST_NAME, DESCRIPTION_LIST_OPEN_FAILURE, list,
              {&settings});

  LineBuffer line{};
  TagFields fields;
  const MissingLine missing = read_settings(settings, line, fields);
  if (missing != MissingLine::None) {
    print_settings_error(report, missing);
    fatal_exit({&settings, &list});
  }
  print_settings_echo(report, fields,
                      settings.began_with_mark() ? platform::NameCoding::Utf8
                                                 : platform::NameCoding::Bytes);

  const std::uint32_t file_count = tag_listed_files(list, line, fields, report);

  list.close();
  settings.close();
  print_total(report, file_count);
  return 0;
}

}  // namespace wyvo
