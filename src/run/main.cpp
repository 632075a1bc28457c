#include "platform/platform.h"
#include "report/report.h"
#include "run/run_driver.h"

// Arguments and environment are ignored: the settings file is the only
// configuration.
int main() {
  const bool terminal = wyvo::platform::set_up_console();
  return wyvo::run_wyvo(wyvo::Report(
      stdout, terminal, wyvo::platform::console_takes_characters(),
      wyvo::platform::write_console, wyvo::platform::terminal_takes_utf8()));
}
