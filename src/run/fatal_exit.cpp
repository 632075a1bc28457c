#include "run/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

namespace wyvo {

void fatal_exit() {
  // exit() flushes and closes every open stdio stream, the run's two input
  // files among them; the destructors of the driver's locals never run, so
  // nothing is closed twice.
  std::exit(EXIT_FAILURE);
}

}  // namespace wyvo
