/*
 * Turns the outcomes of a run into lines of text. Each function puts together fixed text, table
 * entries and names or values from the inputs as a list of pieces, and hands a line to the Report
 * it is given. The callers choose the stream: the report_ functions go through one helper that
 * flushes standard output first, while the print_ functions write straight to their Report.
 * Nothing is kept between calls, so the order of the lines is the order in which the driver calls.
 */
#include "run/report_lines.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/text.h"
#include "report/name_shown.h"

namespace wyvo {
namespace {

// The usage text, one report line each.
constexpr const char* USAGE_LINES[] = {
    "Usage: wyvo [--] [FOLDER...]\n",
    "Stamps an ID3v1 tag on every MP3 file listed in a folder.\n",
    "\n",
    "Run it in a folder of MP3 files, or name album folders (wyvo */): each\n",
    "is done in turn, as a run there would. It reads two files there:\n",
    "  wyvo.cfg      six lines: two that may hold anything, then the artist,\n",
    "                the album, the year and the comment of every tag\n",
    "  descript.ion  one line per file: its name (in double quotes when it\n",
    "                holds blanks) and its description, the tag's title\n",
    "and writes a 128-byte ID3v1 record at the end of each listed MP3 file.\n",
    "\n",
    "  wyvo --help     this text (also -h, -? and /?); nothing is changed\n",
    "  wyvo --version  the version\n",
    "\n",
    "It has no other options: any other first argument that begins with -\n",
    "(on Windows also /) ends it at once, changing nothing. Every other\n",
    "argument names a folder; -- before a folder whose name begins with -.\n",
    "\n",
    "The manual: man wyvo; on Windows, wyvo-manual.txt beside wyvo.exe.\n",
    "What each message usually means: its section COMMON MISTAKES.\n",
};

// The skip lines' reasons, by what happened to the file.
constexpr struct {
  SkipReason reason;
  const char* text;
} SKIP_REASONS[] = {
    {SkipReason::NotMp3, "not Mp3"},
    {SkipReason::NotFound, "not found"},
    {SkipReason::WriteError, "write error"},
    {SkipReason::NameTooLong, "name too long"},
};

// These two names are both printed in messages and, through input_name, opened by the driver.
// USAGE_LINES spells them again in its own text, so a change of name has to be made there too.
constexpr const char* SETTINGS_NAME = "wyvo.cfg";
constexpr const char* LIST_NAME = "descript.ion";

// The settings errors, by the line the file lacks: what follows the name.
constexpr struct {
  // MissingLine::None has no row. Each text starts with its own blank because it is printed
  // directly after the file's name; a missing free line adds nothing.
  MissingLine missing;
  const char* field;
} SETTINGS_ERRORS[] = {
    {MissingLine::Free, ""},
    {MissingLine::Artist, " (Artist field)"},
    {MissingLine::Album, " (Album field)"},
    {MissingLine::Year, " (Year field)"},
    {MissingLine::Comment, " (Comment field)"},
};

// The tool's own reasons for not reading an input.
constexpr const char* CASE_AMBIGUOUS_TEXT =
    "more than one name differs only in letter case";
constexpr const char* UTF32_TEXT =
    "text in UTF-32 (save it as ANSI, UTF-8 or UTF-16)";
constexpr const char* WIDE_WITHOUT_MARK_TEXT =
    "text in UTF-16 or UTF-32 without a byte order mark (save it as ANSI, "
    "UTF-8 or UTF-16)";

// The system's text for an error of an open, or the tool's own.
const char* open_error_text(platform::OpenError error) {
  // The tool's own code is tested first, so that strerror only gets the other values. The text
  // strerror returns may be overwritten by a later call, so callers print it at once and do not
  // keep it.
  if (error == platform::CASE_AMBIGUOUS) return CASE_AMBIGUOUS_TEXT;
  return std::strerror(error);
}

// One line on standard error, in one write, after standard output.
void print_error_line(const Report& errors,
                      std::initializer_list<Report::Piece> pieces) {
  // This flushes stdout itself, whatever stream `errors` writes to. A report built on another
  // buffered stream would not be flushed here.
  std::fflush(stdout);
  errors.print(pieces);
}

// A command-line argument as the report's stream takes it.
Report::Piece shown(const Report& report, const platform::Argument& argument) {
  // Both forms are marked as text from the inputs, since the user typed them.
  return report.takes_characters()
             ? Report::from_inputs(argument.text, argument.coding)
             : Report::from_inputs(argument.as_bytes);
}

// A value in UTF-8 beyond doubt is shown so, also without a byte order mark.
template <std::size_t Width>
void print_field(const Report& report, std::string_view label,
                 const std::array<char, Width>& field,
                 platform::NameCoding coding) {
  // The view spans the whole array, so the field needs no ending NUL, and the bytes that fill its
  // unused end are passed on with the value.
  const std::string_view value(field.data(), field.size());
  report.print({label,
                Report::from_inputs(value, NameShown::setting(value, coding)),
                "]\n"});
}

}  // namespace

void print_banner(const Report& report) { report.print({BANNER_TEXT, "\n\n"}); }

void print_usage(const Report& report) {
  for (const char* line : USAGE_LINES) report.print({line});
}

void print_version(const Report& report) { report.print({BANNER_TEXT, "\n"}); }

// The result serves as the path to open as well as the name in messages.
const char* input_name(Input input) {
  return input == Input::Settings ? SETTINGS_NAME : LIST_NAME;
}

void report_open_failure(const Report& errors, Input input,
                         platform::OpenError error) {
  print_error_line(errors, {"Error open ", input_name(input), ": ",
                            open_error_text(error), "\n"});
}

// Every value but Utf32 gets the text about a missing mark, so this may be called only after a
// check against Unreadable::No, as open_or_report does.
void report_unreadable_input(const Report& errors, Input input,
                             TextInput::Unreadable unreadable) {
  print_error_line(errors, {"Error open ", input_name(input), ": ",
                            unreadable == TextInput::Unreadable::Utf32
                                ? UTF32_TEXT
                                : WIDE_WITHOUT_MARK_TEXT,
                            "\n"});
}

void report_saved_as_txt(const Report& errors, std::string_view found,
                         Input input) {
  print_error_line(errors,
                   {"wyvo: there is a file ", Report::from_inputs(found),
                    " here: rename it ", input_name(input), "\n"});
}

// Unlike the names of the two inputs, the folder's name comes from the user, so it goes through
// shown().
void report_folder_failure(const Report& errors,
                           const platform::Argument& folder,
                           platform::OpenError error) {
  print_error_line(errors, {"Error open ", shown(errors, folder), ": ",
                            open_error_text(error), "\n"});
}

void report_unknown_option(const Report& errors,
                           const platform::Argument& option) {
  // The cut is made on a copy, and on both forms of the argument, because shown() may pick either.
  // With 400 bytes of option the line is 16 + 400 + 31 = 447 bytes, its newline included.
  platform::Argument front = option;
  front.text = before(front.text, 400);
  front.as_bytes = before(front.as_bytes, 400);
  print_error_line(errors, {"wyvo: no option ", shown(errors, front),
                            " (wyvo --help shows the usage)\n"});
}

void print_folder_line(const Report& report, const platform::Argument& folder) {
  report.print({"Folder ", shown(report, folder), "\n"});
}

void print_part_break(const Report& report) { report.print({"\n"}); }

// For Album the line reads "Error in file wyvo.cfg (Album field)", after an empty line. A value
// without a row in the table, such as None, prints nothing.
void print_settings_error(const Report& report, MissingLine missing) {
  for (const auto& error : SETTINGS_ERRORS) {
    if (error.missing == missing) {
      report.print({"\nError in file ", SETTINGS_NAME, error.field, "\n"});
    }
  }
}

void print_settings_echo(const Report& report, const TagFields& fields,
                         platform::NameCoding coding) {
  // The four labels are padded in front to 10 characters each, so that the opening brackets stand
  // in one column.
  print_field(report, " Artist: [", fields.artist, coding);
  print_field(report, "  Album: [", fields.album, coding);
  print_field(report, "   Year: [", fields.year, coding);
  print_field(report, "Comment: [", fields.comment, coding);
  report.print({"=========================================\n\n"});
}

void print_name_line(const Report& report, std::string_view name,
                     platform::NameCoding shown_as) {
  report.print({Report::from_inputs(name, shown_as), "\n"});
}

void print_skip_line(const Report& report, std::string_view name,
                     UpdateOutcome outcome, platform::NameCoding shown_as) {
  // Maps the outcome to a SkipReason and leaves the printing to the other overload. Tagged returns
  // without a line, so the caller can pass every outcome without testing it first.
  switch (outcome) {
    case UpdateOutcome::NotMp3:
      return print_skip_line(report, name, SkipReason::NotMp3, shown_as);
    case UpdateOutcome::NotFound:
      return print_skip_line(report, name, SkipReason::NotFound, shown_as);
    case UpdateOutcome::WriteError:
      return print_skip_line(report, name, SkipReason::WriteError, shown_as);
    case UpdateOutcome::Tagged:
      return;
  }
}

void print_skip_line(const Report& report, std::string_view name,
                     SkipReason reason, platform::NameCoding shown_as) {
  // A reason prints only if it has a row in SKIP_REASONS, so a new SkipReason needs one there, or
  // the file is skipped without a word.
  for (const auto& skip : SKIP_REASONS) {
    if (skip.reason != reason) continue;
    report.print({"Skip file ", Report::from_inputs(name, shown_as), " (",
                  skip.text, ")\n"});
  }
}

void print_total(const Report& report, std::uint32_t file_count) {
  // The largest 32-bit count, 4294967295, has 10 digits, so 16 characters are always enough and
  // the conversion's error code needs no test.
  std::array<char, 16> digits{};
  const std::to_chars_result written =
      std::to_chars(digits.data(), digits.data() + digits.size(), file_count);
  // to_chars writes no ending NUL, so the length comes from the end pointer: for 12 it stands 2
  // past the start, and the view is "12". A count of zero gives "0".
  const std::string_view count(
      digits.data(), static_cast<std::size_t>(written.ptr - digits.data()));
  report.print({"\nTotal ", count, " files. ", "End Of Mission...\n"});
}

}  // namespace wyvo
