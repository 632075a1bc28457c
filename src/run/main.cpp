#include "platform/platform.h"
#include "report/report.h"
#include "run/report_lines.h"
#include "run/run_driver.h"

// The settings file is the only configuration. Of the command line only a
// first argument that asks for help or the version, or looks like an option,
// counts, so that a help request or a mistyped option changes nothing; any
// other argument is ignored. Of the
// environment only the terminal's coding counts.
int main(int argc, char** argv) {
  const bool terminal = wyvo::platform::set_up_console();
  const wyvo::Report report(
      stdout, terminal, wyvo::platform::console_takes_characters(),
      wyvo::platform::write_console, wyvo::platform::terminal_takes_utf8());
  // Nothing is opened for a usage, a version or an option the tool lacks.
  switch (wyvo::request_of(argc, argv)) {
    case wyvo::Request::Usage:
      wyvo::print_usage(report);
      return 0;
    case wyvo::Request::Version:
      wyvo::print_version(report);
      return 0;
    case wyvo::Request::UnknownOption:
      wyvo::report_unknown_option(argv[1]);
      return 2;
    case wyvo::Request::Run:
      break;
  }
  return wyvo::run_wyvo(report);
}
