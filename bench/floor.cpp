// The floor: only what tagging a folder cannot avoid. It reads both input
// files whole, and per listed file calls open (read-write), fstat, pread of
// 3 bytes at L - 128, pwrite of 128 bytes and close; the report is written in
// large blocks, or on a terminal one write per line (each line must show as
// it is reached). Given folders, it enters each from the folder it started
// in (open, fchdir, close) and does the same there, under a line that names
// it. It checks nothing that the timing does not need, and like the tool it
// needs nothing but libc.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

constexpr std::size_t REPORT_BLOCK = 1 << 20;

// The whole file in a malloc'd buffer, its size in `size`.
char* read_whole(const char* name, std::size_t& size) {
  size = 0;
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat status {};
  ::fstat(fd, &status);
  char* bytes = static_cast<char*>(std::malloc(status.st_size + 1));
  ssize_t got = 0;
  while (size < static_cast<std::size_t>(status.st_size) &&
         (got = ::read(fd, bytes + size, status.st_size - size)) > 0) {
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return bytes;
}

constexpr std::size_t REPORT_ROOM = REPORT_BLOCK + 4096;
char report[REPORT_ROOM];
std::size_t pending = 0;

void flush_report() {
  std::ignore = ::write(STDOUT_FILENO, report, pending);
  pending = 0;
}

void add_to_report(const char* text, std::size_t length) {
  if (pending + length > REPORT_ROOM) flush_report();
  std::memcpy(report + pending, text, std::min(length, REPORT_ROOM));
  pending += std::min(length, REPORT_ROOM);
}

// Tags the files the current folder's list names; false when an input is
// missing.
bool tag_here(bool terminal) {
  std::size_t settings_size = 0;
  std::size_t list_size = 0;
  char* settings = read_whole("wyvo.cfg", settings_size);
  char* list = read_whole("descript.ion", list_size);
  if (settings == nullptr || list == nullptr) return false;
  unsigned char record[128];
  std::memset(record, ' ', sizeof record);
  std::memcpy(record, "TAG", 3);
  record[127] = 255;

  unsigned count = 0;
  char* at = list;
  char* const list_end = list + list_size;
  while (at < list_end) {
    char* end = static_cast<char*>(std::memchr(at, '\n', list_end - at));
    if (end == nullptr) end = list_end;
    char* line = at;
    const std::size_t length = end - at;
    at = end + 1;
    if (length == 0) continue;
    char* name = line;
    char* stop = nullptr;
    if (line[0] == '"') {
      name = line + 1;
      stop = static_cast<char*>(std::memchr(name, '"', length - 1));
    } else {
      stop = static_cast<char*>(std::memchr(line, ' ', length));
    }
    if (stop == nullptr) continue;
    *stop = '\0';
    // A blank ends a plain name; a closing quote and the byte after it end a
    // quoted one.
    const std::size_t separator = line[0] == '"' ? 2 : 1;
    const char* description =
        stop + separator <= line + length ? stop + separator : stop;
    std::memset(record + 3, ' ', 30);
    std::memcpy(record + 3, description,
                std::min<std::size_t>(30, line + length - description));

    add_to_report(name, stop - name);
    add_to_report("\n", 1);
    const int fd = ::open(name, O_RDWR);
    if (fd >= 0) {
      struct stat status {};
      ::fstat(fd, &status);
      off_t position = status.st_size;
      char marker[3] = {};
      if (position >= 128 && ::pread(fd, marker, 3, position - 128) == 3 &&
          std::memcmp(marker, "TAG", 3) == 0) {
        position -= 128;
      }
      std::ignore = ::pwrite(fd, record, sizeof record, position);
      ::close(fd);
      ++count;
    }
    if (pending >= REPORT_BLOCK || terminal) flush_report();
  }
  char total[64];
  const int length = std::snprintf(
      total, sizeof total, "\nTotal %u files. End Of Mission...\n", count);
  add_to_report(total, static_cast<std::size_t>(length));
  std::free(list);
  std::free(settings);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  bool good = true;
  if (argc < 2) {
    good = tag_here(terminal);
  } else {
    const int start = ::open(".", O_PATH | O_DIRECTORY);
    for (int i = 1; i < argc; ++i) {
      if (i > 1) add_to_report("\n", 1);
      add_to_report("Folder ", 7);
      add_to_report(argv[i], std::strlen(argv[i]));
      add_to_report("\n", 1);
      const int folder = ::openat(start, argv[i], O_PATH | O_DIRECTORY);
      if (folder < 0 || ::fchdir(folder) != 0) {
        good = false;
        continue;
      }
      ::close(folder);
      good = tag_here(terminal) && good;
    }
  }
  flush_report();
  return good ? 0 : 1;
}
