/*
 * Tries up to 100 random names in the temporary folder and opens the first one not taken, as a
 * stream whose file Windows deletes on closing.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "support/temporary_file.h"

namespace wyvo::testing {

std::FILE* temporary_file() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path =
        (std::filesystem::temp_directory_path() /
         ("wyvo-stream-" + std::to_string(random()) + ".tmp"))
            .wstring();
    const int fd = ::_wopen(
        path.c_str(),
        _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
        _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      std::FILE* file = ::_fdopen(fd, "w+b");
      // Without a stream nothing else would close fd, and closing it also removes the file.
      if (file == nullptr) ::_close(fd);
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace wyvo::testing
