#include "tag/mp3_file.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/platform.h"
#include "tag/tag_record.h"

namespace wyvo {
namespace {

constexpr auto RECORD_SIZE = static_cast<std::int64_t>(TAG_RECORD_SIZE);

char fold_capital(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a')
                                    : byte;
}

// Owns one open file and closes it, unless close() already did.
class OpenFile {
 public:
  explicit OpenFile(int handle) : handle_(handle) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (handle_ >= 0) std::ignore = platform::close_file(handle_);
  }

  [[nodiscard]] int get() const { return handle_; }

  // Closes now and says whether the close succeeded; never retried.
  [[nodiscard]] bool close() {
    const int handle = handle_;
    handle_ = -1;
    return platform::close_file(handle);
  }

 private:
  int handle_;
};

UpdateOutcome skip(const Report& report, const char* file_name,
                   UpdateOutcome outcome, std::string_view reason) {
  print_skip_line(report, file_name, reason);
  return outcome;
}

// Where the new record goes: over the old record when the file of `length`
// bytes ends with one (its last 128 bytes begin with "TAG"), else at the end.
// The old record is kept in `old_record`, to be put back if the write fails.
std::int64_t record_position(int handle, std::int64_t length,
                             TagRecord& old_record) {
  if (length < RECORD_SIZE) return length;
  if (!platform::read_at(handle, old_record, length - RECORD_SIZE) ||
      !std::equal(TAG_IDENTIFIER.begin(), TAG_IDENTIFIER.end(),
                  old_record.begin())) {
    return length;
  }
  return length - RECORD_SIZE;
}

// What the file held before the write: its length, and the old record when
// the new one replaced it.
struct Before {
  std::int64_t length;
  std::int64_t position;
  const TagRecord& old_record;

  [[nodiscard]] bool appended() const { return position == length; }
};

// Puts the file back as it was: an append is cut off, a replacement gets its
// old record back.
bool restore(int handle, const Before& before) {
  if (before.appended()) return platform::truncate_to(handle, before.length);
  return platform::write_at(handle, before.old_record, before.position);
}

// After a failed close the kernel may or may not have kept the record. The
// file is reached again the way it was reached first and put back, but only
// when it is still the same file: a name swapped meanwhile is left alone.
void restore_after_failed_close(const char* file_name,
                                platform::NameCoding coding,
                                const platform::FileIdentity& identity,
                                const Before& before) {
  const platform::UpdateFile again =
      platform::open_for_update(file_name, coding);
  if (again.status != platform::OpenStatus::Opened) return;
  OpenFile file(again.handle);
  if (again.identity != identity) return;
  if (restore(file.get(), before)) std::ignore = file.close();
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

void print_skip_line(const Report& report, std::string_view file_name,
                     std::string_view reason) {
  report.print(
      {"Skip file ", Report::from_inputs(file_name), " (", reason, ")\n"});
}

UpdateOutcome update_mp3_file(const char* file_name, const TagFields& fields,
                              const Report& report,
                              platform::NameCoding coding) {
  if (!has_mp3_extension(file_name)) {
    return skip(report, file_name, UpdateOutcome::NotMp3, "not Mp3");
  }
  // The list names files of its own folder; a path could steer the write
  // anywhere.
  if (std::strchr(file_name, '/') != nullptr) {
    return skip(report, file_name, UpdateOutcome::NotFound, "not found");
  }

  const platform::UpdateFile opened =
      platform::open_for_update(file_name, coding);
  switch (opened.status) {
    case platform::OpenStatus::NotFound:
      return skip(report, file_name, UpdateOutcome::NotFound, "not found");
    case platform::OpenStatus::NotWritable:
      return skip(report, file_name, UpdateOutcome::WriteError, "write error");
    case platform::OpenStatus::Opened:
      break;
  }
  OpenFile file(opened.handle);
  TagRecord old_record{};
  const Before before{opened.length,
                      record_position(file.get(), opened.length, old_record),
                      old_record};

  if (!platform::write_at(file.get(), build_tag_record(fields),
                          before.position)) {
    std::ignore = restore(file.get(), before);
    return skip(report, file_name, UpdateOutcome::WriteError, "write error");
  }
  if (!file.close()) {
    restore_after_failed_close(file_name, coding, opened.identity, before);
    return skip(report, file_name, UpdateOutcome::WriteError, "write error");
  }
  return UpdateOutcome::Tagged;
}

}  // namespace wyvo
