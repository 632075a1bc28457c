#include "run/run_driver.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <variant>

#include "input/description_list.h"
#include "input/line_reader.h"
#include "input/settings.h"
#include "platform/platform.h"
#include "run/fatal_exit.h"
#include "tag/mp3_file.h"

namespace wyvo {
namespace {

constexpr const char* BANNER_TEXT = "WYVO v0.02.";
constexpr const char* SETTINGS_FILE_NAME = "wyvo.cfg";
constexpr const char* DESCRIPTION_LIST_NAME = "descript.ion";
constexpr const char* SETTINGS_OPEN_FAILURE = "Error open wyvo.cfg";
constexpr const char* DESCRIPTION_LIST_OPEN_FAILURE = "Error open descript.ion";

// The open-failure report, on standard error as one write: the prefix and
// the text for the error.
void report_open_failure(const char* prefix, platform::OpenError error) {
  const std::string line =
      std::string(prefix) + ": " + platform::error_text(error) + "\n";
  std::fputs(line.c_str(), stderr);
}

// Opens the input file `name`; on failure reports it with `prefix`, then
// ends the run, closing `open_files`.
TextInput open_or_end(const char* name, const char* prefix,
                      std::initializer_list<TextInput*> open_files) {
  const platform::InputOpen opened = platform::open_input(name);
  if (opened.file == nullptr) {
    report_open_failure(prefix, opened.error);
    fatal_exit(open_files);
  }
  return TextInput(FilePtr(opened.file));
}

}  // namespace

std::uint32_t tag_listed_files(TextInput& list, LineBuffer& line,
                               TagFields& fields, const Report& report) {
  std::uint32_t file_count = 0;
  while (read_line(list, line)) {
    const ParsedLine parsed =
        parse_description_entry(line_content(line), fields);
    if (const auto* entry = std::get_if<DescriptionEntry>(&parsed)) {
      report.print({Report::from_inputs(entry->name()), "\n"});
      const auto coding = list.began_with_mark() ? platform::NameCoding::Utf8
                                                 : platform::NameCoding::Bytes;
      if (update_mp3_file(entry->name(), fields, report, coding) !=
          UpdateOutcome::NotMp3) {
        ++file_count;
      }
    } else if (const auto* too_long = std::get_if<NameTooLong>(&parsed)) {
      report.print({Report::from_inputs(too_long->file_name), "\n"});
      print_skip_line(report, too_long->file_name, "name too long");
    }
  }
  return file_count;
}

int run_wyvo(const Report& report) {
  report.print({BANNER_TEXT, "\n\n"});

  TextInput settings =
      open_or_end(SETTINGS_FILE_NAME, SETTINGS_OPEN_FAILURE, {});
  TextInput list = open_or_end(DESCRIPTION_LIST_NAME,
                               DESCRIPTION_LIST_OPEN_FAILURE, {&settings});

  LineBuffer line{};
  TagFields fields;
  if (!read_settings(settings, line, fields, report)) {
    fatal_exit({&settings, &list});
  }
  print_settings_summary(fields, report);

  const std::uint32_t file_count = tag_listed_files(list, line, fields, report);

  list.close();
  settings.close();
  const std::string count = std::to_string(file_count);
  report.print(
      {"\nTotal ", std::string_view(count), " files. ", "End Of Mission...\n"});
  return 0;
}

}  // namespace wyvo
