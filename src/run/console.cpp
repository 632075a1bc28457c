#include "run/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace wyvo {
namespace {

// A closed standard descriptor would be handed to the next file opened, and
// the report would then be written into it: park /dev/null there instead.
void keep_standard_descriptors_open() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int parked = ::open("/dev/null", O_RDWR);
      if (parked != fd && parked >= 0) ::close(parked);
    }
  }
}

}  // namespace

void set_up_console() {
  keep_standard_descriptors_open();
  // A console that fails (a full disk, a reader that has gone) must not stop
  // the run, and neither may a file-size limit: the write fails and is
  // reported instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // On a terminal every print shows at once; elsewhere the report is written
  // in blocks of the stream's own size (the file system's block size), and
  // exit() writes whatever is left.
  if (::isatty(STDOUT_FILENO) == 1) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  } else {
    std::setvbuf(stdout, nullptr, _IOFBF, 0);
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace wyvo
