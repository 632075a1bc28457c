#include "run/run_driver.h"

// Arguments and environment are ignored: the settings file is the only
// configuration.
int main() { return wyvo::run_wyvo(); }
