// Every line of the report, byte for byte, from the outcomes it is given,
// and what the command line asks for on both kinds of system: plain values,
// with no run of the tool.
#include "run/report_lines.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "run/run_driver.h"
#include "support/memory_stream.h"

namespace wyvo::testing {
namespace {

using platform::Argument;
using platform::NameCoding;

// One expected line of the report. print is a std::function so that a row can name a function that
// needs only the Report, such as print_banner, or a lambda that supplies the other arguments.
struct LineRow {
  const char* name;
  std::function<void(const Report&)> print;
  std::string bytes;
};

TEST(ReportLinesTest, EachLineIsTheseBytes) {
  TagFields fields;
  const std::string_view band = "Band";
  // Copies four bytes and no terminator. The settings row expects the rest of the artist field,
  // and the fields left untouched here, to show as spaces up to their full width: Band and 26
  // spaces make 30 columns.
  std::copy(band.begin(), band.end(), fields.artist.begin());
  // The dash and 500 letters make 501 bytes. Lambdas below capture this string and fields by
  // reference, so both must outlive the loop that calls them.
  const std::string long_option = "-" + std::string(500, 'x');
  // Where a row builds an Argument, its two strings are equal, so these rows cannot tell which of
  // them gets printed. The total of the last row is the largest 32-bit unsigned value; printed as
  // a signed number it would come out as -1.
  const LineRow rows[] = {
      {"banner", print_banner, "WYVO v0.02.\n\n"},
      {"version", print_version, "WYVO v0.02.\n"},
      {"input not there",
       [](const Report& r) { report_open_failure(r, Input::Settings, ENOENT); },
       "Error open wyvo.cfg: No such file or directory\n"},
      {"input that is a folder",
       [](const Report& r) { report_open_failure(r, Input::List, EISDIR); },
       "Error open descript.ion: Is a directory\n"},
      {"names that differ in case alone",
       [](const Report& r) {
         // CASE_AMBIGUOUS goes in where the rows above pass an errno value, but gives a text of
         // the tool's own instead of a system message.
         report_open_failure(r, Input::List, platform::CASE_AMBIGUOUS);
       },
       "Error open descript.ion: more than one name differs only in letter "
       "case\n"},
      {"UTF-32",
       [](const Report& r) {
         report_unreadable_input(r, Input::Settings,
                                 TextInput::Unreadable::Utf32);
       },
       "Error open wyvo.cfg: text in UTF-32 (save it as ANSI, UTF-8 or "
       "UTF-16)\n"},
      {"UTF-16 without a mark",
       [](const Report& r) {
         report_unreadable_input(r, Input::List,
                                 TextInput::Unreadable::WideWithoutMark);
       },
       "Error open descript.ion: text in UTF-16 or UTF-32 without a byte "
       "order mark (save it as ANSI, UTF-8 or UTF-16)\n"},
      {"saved with .txt",
       [](const Report& r) {
         // The name found keeps its letter case in the message, while the name to rename it to is
         // the fixed lower-case one.
         report_saved_as_txt(r, "Wyvo.cfg.TXT", Input::Settings);
       },
       "wyvo: there is a file Wyvo.cfg.TXT here: rename it wyvo.cfg\n"},
      {"a folder that is a file",
       [](const Report& r) {
         report_folder_failure(r, Argument{"A b", "A b", NameCoding::Bytes},
                               ENOTDIR);
       },
       "Error open A b: Not a directory\n"},
      {"an option the tool lacks",
       [](const Report& r) {
         report_unknown_option(r, Argument{"-n", "-n", NameCoding::Bytes});
       },
       "wyvo: no option -n (wyvo --help shows the usage)\n"},
      {"an option of 501 bytes, its first 400 shown",
       [&](const Report& r) {
         // The dash counts towards the 400 bytes shown, which leaves 399 of the 500 letters.
         report_unknown_option(
             r, Argument{long_option, long_option, NameCoding::Bytes});
       },
       "wyvo: no option -" + std::string(399, 'x') +
           " (wyvo --help shows the usage)\n"},
      {"folder line",
       [](const Report& r) {
         print_folder_line(r, Argument{"A", "A", NameCoding::Bytes});
       },
       "Folder A\n"},
      {"between two folders", print_part_break, "\n"},
      {"no free lines",
       [](const Report& r) { print_settings_error(r, MissingLine::Free); },
       "\nError in file wyvo.cfg\n"},
      {"no year",
       [](const Report& r) { print_settings_error(r, MissingLine::Year); },
       "\nError in file wyvo.cfg (Year field)\n"},
      {"the settings",
       [&](const Report& r) {
         print_settings_echo(r, fields, NameCoding::Bytes);
       },
       " Artist: [Band                          ]\n"
       "  Album: [                              ]\n"
       "   Year: [    ]\n"
       "Comment: [                              ]\n"
       "=========================================\n\n"},
      {"a name",
       [](const Report& r) { print_name_line(r, "x.mp3", NameCoding::Bytes); },
       "x.mp3\n"},
      {"tagged: no skip line",
       [](const Report& r) {
         // Tagged is accepted like the other outcomes and prints nothing at all, not even a line
         // end.
         print_skip_line(r, "x.mp3", UpdateOutcome::Tagged, NameCoding::Bytes);
       },
       ""},
      {"not found",
       [](const Report& r) {
         print_skip_line(r, "x.mp3", UpdateOutcome::NotFound,
                         NameCoding::Bytes);
       },
       "Skip file x.mp3 (not found)\n"},
      {"write error",
       [](const Report& r) {
         print_skip_line(r, "x.mp3", UpdateOutcome::WriteError,
                         NameCoding::Bytes);
       },
       "Skip file x.mp3 (write error)\n"},
      {"not an MP3 name",
       [](const Report& r) {
         print_skip_line(r, "x.txt", UpdateOutcome::NotMp3, NameCoding::Bytes);
       },
       "Skip file x.txt (not Mp3)\n"},
      {"name too long",
       [](const Report& r) {
         // This reason comes from SkipReason and not UpdateOutcome, so print_skip_line has to take
         // both. The one-letter name shows that the line follows the reason passed in, not a
         // length measured while printing.
         print_skip_line(r, "n", SkipReason::NameTooLong, NameCoding::Bytes);
       },
       "Skip file n (name too long)\n"},
      {"total", [](const Report& r) { print_total(r, 4294967295U); },
       "\nTotal 4294967295 files. End Of Mission...\n"},
  };
  for (const LineRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new stream for each row keeps the bytes of earlier rows out of the comparison.
    MemoryStream stream;
    const Report report(stream.get());
    row.print(report);
    // The text is read while report still exists, so the bytes must be there without waiting for
    // its destruction.
    EXPECT_EQ(stream.text(), row.bytes);
  }
  MemoryStream usage;
  print_usage(Report(usage.get()));
  // Only the first line of the usage is fixed here; the text after it can change without breaking
  // this test.
  EXPECT_TRUE(usage.text().starts_with("Usage: wyvo [--] [FOLDER...]\n"));
}

// One first argument and what it must lead to. windows_switches is passed in as a value, so the
// rules of both systems are tested on whichever one runs the test. first_folder counts from 0 at
// the first argument.
struct CommandRow {
  const char* first;
  bool windows_switches;
  Request request;
  int first_folder = 0;
};

// Only the first argument can be an option; on Windows also with '/' and in
// any letter case.
TEST(ReportLinesTest, TheFirstArgumentSaysWhatTheRunDoes) {
  // Words given with both values of the flag show where the systems differ: /h is a folder's path
  // without Windows switches and asks for the usage with them. Options match as whole words, so
  // --helpme is unknown.
  const CommandRow rows[] = {
      {"--help", false, Request::Usage},
      {"-h", false, Request::Usage},
      {"-?", false, Request::Usage},
      {"/?", false, Request::Usage},
      {"--HELP", false, Request::UnknownOption},
      {"--HELP", true, Request::Usage},
      {"/h", false, Request::Run},
      {"/h", true, Request::Usage},
      {"-help", true, Request::Usage},
      {"--helpme", true, Request::UnknownOption},
      {"--version", false, Request::Version},
      {"/Version", true, Request::Version},
      {"/version", false, Request::Run},
      {"--", false, Request::Run, 1},
      {"-x", false, Request::UnknownOption},
      {"/x", true, Request::UnknownOption},
      {"/x", false, Request::Run},
      {"\xE2\x80\x93help", false, Request::Run},  // an en dash: a folder
      {"Album", true, Request::Run},
  };
  for (const CommandRow& row : rows) {
    SCOPED_TRACE(std::string(row.first) +
                 (row.windows_switches ? " (Windows)" : " (POSIX)"));
    // The count is 1 because only this argument is given. For "--" the expected first_folder is 1,
    // equal to the count, which means that no folder is named.
    const CommandLine line =
        read_command_line(1, row.first, row.windows_switches);
    EXPECT_EQ(line.request, row.request);
    // Checked for requests other than Run too, where it must stay 0.
    EXPECT_EQ(line.first_folder, row.first_folder);
  }
  // With a count of 0 there is no first argument to judge, and the run goes ahead.
  EXPECT_EQ(read_command_line(0, "", false).request, Request::Run);
}

}  // namespace
}  // namespace wyvo::testing
