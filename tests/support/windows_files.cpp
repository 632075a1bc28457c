// Makes files on Windows as Windows programs do, for the tests that drive
// wyvo.exe under wine: a name given as bytes is read in a code page
// (MultiByteToWideChar), and the file is made with CreateFileW.
//   wyvo_windows_files make HEX_NAME acp|oem|utf8 [HEX_BYTES]
//   wyvo_windows_files readonly HEX_NAME acp|oem|utf8   (attrib +r)
//   wyvo_windows_files hold|write HEX_NAME acp|oem|utf8
//       opens the file for writing, sharing nothing (hold) or sharing reading
//       and writing (write), says "held" on standard output and keeps it
//       open until standard input ends
// Exit status 0 when it was done, 1 when not, 2 for a wrong call.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string from_hex(const char* hex) {
  std::string bytes;
  for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    const char pair[3] = {hex[i], hex[i + 1], '\0'};
    bytes += static_cast<char>(std::strtoul(pair, nullptr, 16));
  }
  return bytes;
}

std::wstring widen(const std::string& bytes, const char* code_page) {
  const UINT page = std::strcmp(code_page, "oem") == 0    ? CP_OEMCP
                    : std::strcmp(code_page, "utf8") == 0 ? CP_UTF8
                                                          : CP_ACP;
  std::wstring wide(bytes.size() + 1, L'\0');
  const int units = ::MultiByteToWideChar(
      page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
      static_cast<int>(wide.size()));
  wide.resize(units > 0 ? static_cast<std::size_t>(units) : 0);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string action = argv[1];
  const std::wstring name = widen(from_hex(argv[2]), argv[3]);
  if (name.empty()) return 1;
  if (action == "make") {
    const std::string bytes = argc > 4 ? from_hex(argv[4]) : std::string();
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool wrote =
        bytes.empty() ||
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                    &written, nullptr) != 0;
    return ::CloseHandle(file) != 0 && wrote ? 0 : 1;
  }
  if (action == "readonly") {
    return ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY) != 0 ? 0
                                                                            : 1;
  }
  if (action == "hold" || action == "write") {
    const DWORD sharing =
        action == "hold" ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, sharing,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    ::CloseHandle(file);
    return 0;
  }
  return 2;
}
