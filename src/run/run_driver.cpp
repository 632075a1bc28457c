#include "run/run_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <variant>

#include "input/description_list.h"
#include "input/line_reader.h"
#include "input/settings.h"
#include "run/fatal_exit.h"
#include "tag/mp3_file.h"

namespace wyvo {
namespace {

constexpr const char* BANNER_TEXT = "WYVO v0.02.";
constexpr const char* SETTINGS_FILE_NAME = "wyvo.cfg";
constexpr const char* DESCRIPTION_LIST_NAME = "descript.ion";

// Large blocks keep the report's writes few when it goes to a file or pipe.
constexpr std::size_t REPORT_BUFFER_SIZE = 64 * 1024;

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

// A console that fails (a full disk, a reader that has gone) must not stop
// the run, and neither may a file-size limit: the write fails and is
// reported instead.
void set_up_console() {
  keep_standard_descriptors_open();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // On a terminal every print shows at once; elsewhere the report is written
  // in blocks, and exit() writes whatever is left.
  if (::isatty(STDOUT_FILENO)) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  } else {
    std::setvbuf(stdout, nullptr, _IOFBF, REPORT_BUFFER_SIZE);
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

TextInput open_input(const char* name, const char* failure_prefix) {
  TextInput input = TextInput::open(name);
  if (!input.is_open()) {
    std::fprintf(stderr, "%s: %s\n", failure_prefix, std::strerror(errno));
    fatal_exit();
  }
  return input;
}

// Walks the description list to its end; returns the number of MP3 names met.
std::uint32_t tag_listed_files(TextInput& list, LineBuffer& line,
                               TagFields& fields) {
  std::uint32_t file_count = 0;
  while (read_line(list, line)) {
    const ParsedLine parsed =
        parse_description_entry(line_content(line), fields);
    if (const auto* entry = std::get_if<DescriptionEntry>(&parsed)) {
      std::printf("%s\n", entry->name());
      if (update_mp3_file(entry->name(), fields) != UpdateOutcome::NotMp3) {
        ++file_count;
      }
    } else if (const auto* too_long = std::get_if<NameTooLong>(&parsed)) {
      const auto length = static_cast<int>(too_long->file_name.size());
      const char* name = too_long->file_name.data();
      std::printf("%.*s\n", length, name);
      std::printf("Skip file %.*s (name too long)\n", length, name);
    }
  }
  return file_count;
}

}  // namespace

int run_wyvo() {
  set_up_console();
  std::printf("%s\n\n", BANNER_TEXT);

  TextInput settings = open_input(SETTINGS_FILE_NAME, "Error open wyvo.cfg");
  TextInput list = open_input(DESCRIPTION_LIST_NAME, "Error open descript.ion");

  LineBuffer line{};
  TagFields fields;
  if (!read_settings(settings, line, fields)) fatal_exit();
  print_settings_summary(fields);

  const std::uint32_t file_count = tag_listed_files(list, line, fields);

  list.close();
  settings.close();
  std::printf("\nTotal %u files. ", file_count);
  std::fputs("End Of Mission...\n", stdout);
  return 0;
}

}  // namespace wyvo
