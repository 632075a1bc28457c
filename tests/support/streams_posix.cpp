// The reader's test inputs on POSIX: the bytes in an anonymous file, read
// from its start; or the bytes from a socket whose other end then goes with
// data it never read, so that the next read fails (ECONNRESET).
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/streams.h"

namespace wyvo::testing {
namespace {

bool write_all(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TextInput input_from(const std::string& bytes) {
  const int fd = ::memfd_create("text input", MFD_CLOEXEC);
  if (fd < 0 || !write_all(fd, bytes) || ::lseek(fd, 0, SEEK_SET) != 0) {
    if (fd >= 0) ::close(fd);
    return TextInput();
  }
  return TextInput(platform::File(fd));
}

TextInput failing_input(const std::string& bytes) {
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return TextInput();
  }
  // A socket of a pair that goes with unread data resets the other end.
  const bool made = write_all(ends[0], bytes) && write_all(ends[1], "x");
  ::close(ends[0]);
  if (!made) {
    ::close(ends[1]);
    return TextInput();
  }
  return TextInput(platform::File(ends[1]));
}

}  // namespace wyvo::testing
