// The reader's test input on Windows: the bytes in a temporary file, read
// back from its start through a handle of its own. A stream that fails part
// way cannot be made here, so failing_input() is POSIX only.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "support/streams.h"
#include "support/temporary_file.h"

namespace wyvo::testing {

TextInput input_from(const std::string& bytes) {
  std::FILE* file = temporary_file();
  if (file == nullptr) return TextInput();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  // The file goes when its last handle does: this one, once the stream is
  // closed.
  HANDLE own = nullptr;
  // The C runtime keeps the stream's HANDLE as an integer.
  auto* const stream =
      reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
          ::_get_osfhandle(::_fileno(file)));
  const bool duplicated =
      ::DuplicateHandle(::GetCurrentProcess(), stream, ::GetCurrentProcess(),
                        &own, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0;
  std::fclose(file);
  if (!duplicated) return TextInput();
  LARGE_INTEGER start{};
  ::SetFilePointerEx(own, start, nullptr, FILE_BEGIN);
  return TextInput(
      platform::File(reinterpret_cast<platform::NativeHandle>(own)));
}

}  // namespace wyvo::testing
