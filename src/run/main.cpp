#include "platform/platform.h"
#include "report/report.h"
#include "run/report_lines.h"
#include "run/run_driver.h"

// The settings file of each folder is the only configuration. Of the
// command line a first argument that asks for help or the version, or looks
// like an option, counts, so that a help request or a mistyped option
// changes nothing; every other argument names a folder to tag. Of the
// environment only the terminal's coding counts.
int main(int argc, char** argv) {
  const wyvo::Report report(
      stdout, wyvo::platform::set_up_console(wyvo::CLOSING_PROMPT),
      wyvo::platform::write_console);
  const wyvo::Report errors(stderr, wyvo::platform::error_stream(),
                            wyvo::platform::write_error_console);
  const int count = wyvo::platform::argument_count(argc, argv);
  const wyvo::platform::Argument first =
      count > 0 ? wyvo::platform::argument_at(argv, 0)
                : wyvo::platform::Argument{};
  const wyvo::CommandLine line = wyvo::read_command_line(
      count, first.text, wyvo::platform::takes_windows_switches());
  // Nothing is opened for a usage, a version or an option the tool lacks.
  switch (line.request) {
    case wyvo::Request::Usage:
      wyvo::print_usage(report);
      return 0;
    case wyvo::Request::Version:
      wyvo::print_version(report);
      return 0;
    case wyvo::Request::UnknownOption:
      wyvo::report_unknown_option(errors, first);
      return 2;
    case wyvo::Request::Run:
      break;
  }
  if (line.first_folder >= count) return wyvo::run_wyvo(report, errors);
  return wyvo::run_folders(report, errors, {argv, line.first_folder, count});
}
