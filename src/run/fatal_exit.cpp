#include "run/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

namespace wyvo {

void fatal_exit(std::initializer_list<TextInput*> open_files) {
  // exit() skips the destructors of the caller's locals, so the files are
  // closed here; exit() then flushes standard output.
  for (TextInput* file : open_files) file->close();
  std::exit(EXIT_FAILURE);
}

}  // namespace wyvo
