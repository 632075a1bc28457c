// The faults of wyvo_faults.exe, the test build of the Windows program, set
// by the environment with the names of the Linux build's fault library
// (tests/faults/fault_injection.cpp), those that Windows lets happen:
//   WYVO_FAIL_WRITE=NAME       a write to NAME fails, having written nothing
//   WYVO_WRITE_PART=N          ... having written its first N bytes
//   WYVO_FAIL_CLOSE=NAME       every close of NAME fails (the file is closed
//                              all the same)
//   WYVO_FAIL_CLOSE_TIMES=N    ... the first N closes only
//   WYVO_CLOSE_SWAP_IN=OTHER   at the first failed close, OTHER, a file of
//                              the current folder, is renamed over NAME
// NAME is the file's own name, as the system gives it; case does not count.
#include "platform/windows_faults.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace wyvo::platform::faults {
namespace {

// Whether the open file's name is the ASCII `name`, but for case.
bool is_named(void* file, const char* name) {
  if (name == nullptr) return false;
  wchar_t path[MAX_PATH + 1];
  const DWORD length = ::GetFinalPathNameByHandleW(
      static_cast<HANDLE>(file), path, MAX_PATH, FILE_NAME_NORMALIZED);
  if (length == 0 || length > MAX_PATH) return false;
  const wchar_t* last = std::wcsrchr(path, L'\\');
  last = last == nullptr ? path : last + 1;
  std::size_t i = 0;
  for (; name[i] != '\0' && last[i] != L'\0'; ++i) {
    if (std::towlower(last[i]) !=
        std::towlower(static_cast<wchar_t>(name[i]))) {
      return false;
    }
  }
  return name[i] == '\0' && last[i] == L'\0';
}

int failed_closes = 0;
// The file whose failed close swaps another in, once it is closed.
wchar_t swapped_path[MAX_PATH + 1] = {};

}  // namespace

std::size_t bytes_before_write_fails(void* file, std::size_t size) {
  if (!is_named(file, std::getenv("WYVO_FAIL_WRITE"))) return size;
  const char* part = std::getenv("WYVO_WRITE_PART");
  const std::size_t written =
      part == nullptr
          ? 0
          : static_cast<std::size_t>(std::strtoul(part, nullptr, 10));
  return written < size ? written : size - 1;
}

bool close_fails(void* file) {
  if (!is_named(file, std::getenv("WYVO_FAIL_CLOSE"))) return false;
  const char* times = std::getenv("WYVO_FAIL_CLOSE_TIMES");
  if (times != nullptr && failed_closes >= std::strtol(times, nullptr, 10)) {
    return false;
  }
  if (failed_closes++ == 0 && std::getenv("WYVO_CLOSE_SWAP_IN") != nullptr) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(static_cast<HANDLE>(file), swapped_path,
                                    MAX_PATH, FILE_NAME_NORMALIZED);
    if (length == 0 || length > MAX_PATH) swapped_path[0] = L'\0';
  }
  return true;
}

void after_close() {
  const char* other = std::getenv("WYVO_CLOSE_SWAP_IN");
  if (other == nullptr || swapped_path[0] == L'\0') return;
  wchar_t wide[MAX_PATH + 1] = {};
  for (std::size_t i = 0; other[i] != '\0' && i < MAX_PATH; ++i) {
    wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(other[i]));
  }
  if (::MoveFileExW(wide, swapped_path, MOVEFILE_REPLACE_EXISTING) == 0) {
    std::fprintf(stderr, "fault injection: swap at close failed\n");
  }
  swapped_path[0] = L'\0';
}

}  // namespace wyvo::platform::faults
