/*
 * Closes each input, then flushes stdout; the list may be empty, its pointers not null.
 */
#include "run/fatal_exit.h"

#include <cstdio>

namespace wyvo {

bool fatal_end(std::initializer_list<TextInput*> open_files) {
  for (TextInput* file : open_files) file->close();
  std::fflush(stdout);
  return false;
}

}  // namespace wyvo
