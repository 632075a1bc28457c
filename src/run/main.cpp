#include "run/console.h"
#include "run/run_driver.h"

// Arguments and environment are ignored: the settings file is the only
// configuration.
int main() {
  wyvo::set_up_console();
  return wyvo::run_wyvo();
}
