#include "tag/mp3_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <tuple>

#include "tag/tag_record.h"

namespace wyvo {
namespace {

// Never block on a FIFO or device, never make a terminal ours.
constexpr int OPEN_FLAGS = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

char fold_capital(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a')
                                    : byte;
}

// Owns one open descriptor and closes it, unless close() already did.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) std::ignore = ::close(fd_);
  }

  [[nodiscard]] int get() const { return fd_; }

  // Closes now and says whether the close succeeded. On Linux the descriptor
  // is gone even when close fails, so it is never retried.
  [[nodiscard]] bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool is_regular_file(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// After the read-write open has failed: a regular file that can still be
// read is one we may not write; anything else is not there for us.
UpdateOutcome classify_unwritable(const char* file_name) {
  const Descriptor file(::open(file_name, O_RDONLY | OPEN_FLAGS));
  if (file.get() < 0 || !is_regular_file(file.get())) {
    return UpdateOutcome::NotFound;
  }
  return UpdateOutcome::WriteError;
}

UpdateOutcome skip(const char* file_name, UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::NotMp3:
      std::printf("Skip file %s (not Mp3)\n", file_name);
      break;
    case UpdateOutcome::NotFound:
      std::printf("Skip file %s (not found)\n", file_name);
      break;
    case UpdateOutcome::WriteError:
      std::printf("Skip file %s (write error)\n", file_name);
      break;
    case UpdateOutcome::Tagged:
      break;
  }
  return outcome;
}

// Where the new record goes: over the old record when the file of `length`
// bytes ends with one (its last 128 bytes begin with "TAG"), else at the end.
// The old record is kept in `old_record`, to be put back if the write fails.
off_t record_position(int fd, off_t length, TagRecord& old_record) {
  constexpr auto RECORD_SIZE = static_cast<off_t>(TAG_RECORD_SIZE);
  if (length < RECORD_SIZE) return length;
  const ssize_t got =
      ::pread(fd, old_record.data(), old_record.size(), length - RECORD_SIZE);
  if (got != static_cast<ssize_t>(old_record.size()) ||
      std::memcmp(old_record.data(), "TAG", IDENTIFIER_WIDTH) != 0) {
    return length;
  }
  return length - RECORD_SIZE;
}

bool write_all(int fd, const TagRecord& record, off_t position) {
  return ::pwrite(fd, record.data(), record.size(), position) ==
         static_cast<ssize_t>(record.size());
}

}  // namespace

bool has_mp3_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos ||
      file_name.size() - dot < MP3_EXTENSION.size()) {
    return false;
  }
  for (std::size_t i = 0; i < MP3_EXTENSION.size(); ++i) {
    if (fold_capital(file_name[dot + i]) != fold_capital(MP3_EXTENSION[i])) {
      return false;
    }
  }
  return true;
}

UpdateOutcome update_mp3_file(const char* file_name, const TagFields& fields) {
  if (!has_mp3_extension(file_name)) {
    return skip(file_name, UpdateOutcome::NotMp3);
  }
  // The list names files of its own folder; a path could steer the write
  // anywhere.
  if (std::strchr(file_name, '/') != nullptr) {
    return skip(file_name, UpdateOutcome::NotFound);
  }

  Descriptor file(::open(file_name, O_RDWR | OPEN_FLAGS));
  if (file.get() < 0) return skip(file_name, classify_unwritable(file_name));

  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return skip(file_name, UpdateOutcome::NotFound);
  }
  const off_t length = status.st_size;
  TagRecord old_record{};
  const off_t position = record_position(file.get(), length, old_record);
  const bool appending = position == length;

  if (!write_all(file.get(), build_tag_record(fields), position)) {
    // Put the file back as it was: a partial append is cut off, a partial
    // replacement gets its old record back.
    if (appending) {
      std::ignore = ::ftruncate(file.get(), length);
    } else {
      std::ignore = write_all(file.get(), old_record, position);
    }
    return skip(file_name, UpdateOutcome::WriteError);
  }
  if (!file.close()) {
    // The kernel may have dropped the record; an append is cut back so the
    // file holds its old bytes and nothing more.
    if (appending) std::ignore = ::truncate(file_name, length);
    return skip(file_name, UpdateOutcome::WriteError);
  }
  return UpdateOutcome::Tagged;
}

}  // namespace wyvo
