#include "tag/mp3_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>

#include "platform/text.h"
#include "tag/tag_record.h"

namespace wyvo {
namespace {

constexpr auto RECORD_SIZE = static_cast<std::int64_t>(TAG_RECORD_SIZE);

// Whether the file that the system will not give us for writing can be
// read: a file we may not write, as against one that is not there for us.
bool can_be_read(const char* file_name, platform::NameCoding coding) {
  return platform::open_listed_file(file_name, platform::Access::ReadOnly,
                                    coding)
             .status == platform::OpenStatus::Opened;
}

// Marks of the other tags that may end a file, whose bytes near the end can
// hold "TAG" by chance: an APEv2 tag's header and footer begin with the
// first, a Lyrics3 block (v2 or v1) ends with one of the others.
constexpr std::string_view APE_MARK = "APETAGEX";
constexpr std::string_view LYRICS3_V2_END = "LYRICS200";
constexpr std::string_view LYRICS3_V1_END = "LYRICSEND";
constexpr std::size_t APE_FOOTER_SIZE = 32;
// "APE", the bytes of an APEv2 header's mark before its "TAG".
constexpr std::size_t APE_MARK_FRONT = 3;
// The one read at the end covers the record's place and the three bytes
// before it.
constexpr std::size_t TAIL_SIZE = TAG_RECORD_SIZE + APE_MARK_FRONT;

bool holds_at(std::span<const unsigned char> bytes, std::size_t offset,
              std::string_view mark) {
  return offset + mark.size() <= bytes.size() &&
         std::equal(mark.begin(), mark.end(), bytes.subspan(offset).begin(),
                    [](char a, unsigned char b) {
                      return static_cast<unsigned char>(a) == b;
                    });
}

// Whether the 32 bytes from `footer` are an APEv2 footer: its mark, then the
// version 1000 or 2000 (little-endian), the size, the item count, the flags
// and 8 reserved bytes, all zero. A record whose comment happens to begin
// with the mark is none: its last byte, the genre, is never zero.
bool is_ape_footer(std::span<const unsigned char> footer) {
  constexpr std::size_t VERSION = 8;
  constexpr std::size_t RESERVED = 24;
  if (!holds_at(footer, 0, APE_MARK)) return false;
  const unsigned version = footer[VERSION] | (footer[VERSION + 1] << 8U) |
                           (footer[VERSION + 2] << 16U) |
                           (footer[VERSION + 3] << 24U);
  return (version == 1000 || version == 2000) &&
         std::all_of(footer.begin() + RESERVED, footer.end(),
                     [](unsigned char byte) { return byte == 0; });
}

// Whether the last bytes of a file, `tail` (the record's place and, when the
// file has them, the three bytes before it), end in an ID3v1 record: "TAG"
// at the record's place, but not when that "TAG" is the front of an APEv2
// header's mark, or when an APEv2 footer or a Lyrics3 block ends the file,
// whose bytes hold it by chance.
bool ends_in_record(std::span<const unsigned char> tail) {
  const std::size_t record = tail.size() - TAG_RECORD_SIZE;
  const std::size_t end = tail.size();
  if (!holds_at(tail, record, {TAG_IDENTIFIER.data(), TAG_IDENTIFIER.size()})) {
    return false;
  }
  return !(record >= APE_MARK_FRONT &&
           holds_at(tail, record - APE_MARK_FRONT, APE_MARK)) &&
         !is_ape_footer(tail.last(APE_FOOTER_SIZE)) &&
         !holds_at(tail, end - LYRICS3_V2_END.size(), LYRICS3_V2_END) &&
         !holds_at(tail, end - LYRICS3_V1_END.size(), LYRICS3_V1_END);
}

// Where the new record goes: over the old record when the file of `length`
// bytes ends with one, else at the end. The old record is kept in
// `old_record`, to be put back if the write fails. Bytes that cannot be read
// are no record.
std::int64_t record_position(platform::NativeHandle handle, std::int64_t length,
                             TagRecord& old_record) {
  if (length < RECORD_SIZE) return length;
  std::array<unsigned char, TAIL_SIZE> bytes{};
  const auto size = static_cast<std::size_t>(
      std::min<std::int64_t>(length, static_cast<std::int64_t>(TAIL_SIZE)));
  const std::span<unsigned char> tail(bytes.data(), size);
  if (!platform::read_at(handle, tail,
                         length - static_cast<std::int64_t>(size)) ||
      !ends_in_record(tail)) {
    return length;
  }
  std::copy(tail.end() - TAG_RECORD_SIZE, tail.end(), old_record.begin());
  return length - RECORD_SIZE;
}

// What the file held before the write, and what was written.
struct Change {
  std::int64_t length;
  std::int64_t position;
  const TagRecord& old_record;
  const TagRecord& record;

  [[nodiscard]] bool appended() const { return position == length; }
};

// Puts the file back as it was: an append is cut off, a replacement gets its
// old record back.
bool restore(platform::NativeHandle handle, const Change& change) {
  if (change.appended()) return platform::truncate_to(handle, change.length);
  return platform::write_at(handle, change.old_record, change.position);
}

// What a file holds of a change that failed part way: nothing of it, only
// the tool's own bytes (the record written, whole or a front part of it, in
// its place, and after an append nothing behind it), or bytes of others.
enum class Holds { Nothing, OnlyOurChange, Others };

bool same_bytes(std::span<const unsigned char> a,
                std::span<const unsigned char> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

Holds what_file_holds(platform::NativeHandle handle, const Change& change) {
  const std::int64_t length = platform::length_of(handle);
  TagRecord found{};
  if (change.appended()) {
    const std::int64_t written = length - change.length;
    if (written == 0) return Holds::Nothing;
    if (written < 0 || written > RECORD_SIZE) return Holds::Others;
    const std::span<unsigned char> front(found.data(),
                                         static_cast<std::size_t>(written));
    return platform::read_at(handle, front, change.length) &&
                   same_bytes(front,
                              std::span(change.record).first(front.size()))
               ? Holds::OnlyOurChange
               : Holds::Others;
  }
  if (length < change.position + RECORD_SIZE ||
      !platform::read_at(handle, found, change.position)) {
    return Holds::Others;
  }
  if (found == change.old_record) return Holds::Nothing;
  // The record's front, then the old record's rest.
  const std::size_t ours = static_cast<std::size_t>(
      std::mismatch(found.begin(), found.end(), change.record.begin()).first -
      found.begin());
  return same_bytes(std::span(found).subspan(ours),
                    std::span(change.old_record).subspan(ours))
             ? Holds::OnlyOurChange
             : Holds::Others;
}

// Undoes the change on the open file, but only when the file holds nothing
// but the tool's own part of it: another program's bytes, written meanwhile,
// are never cut off or written over. True when the file is as it was.
bool undo(platform::NativeHandle handle, const Change& change) {
  switch (what_file_holds(handle, change)) {
    case Holds::Nothing:
      return true;
    case Holds::OnlyOurChange:
      return restore(handle, change);
    case Holds::Others:
      break;
  }
  return false;
}

// After a failed close the system may or may not have kept the record. The
// file is reached again the way it was reached first and put back, but only
// when it is still the same file and holds only our change: a name swapped
// meanwhile, or a file another program has written since, is left alone. An
// appended record is looked for at the file's end, where it went whatever
// another program appended before it.
void restore_after_failed_close(const char* file_name,
                                platform::NameCoding coding,
                                const platform::FileIdentity& identity,
                                const Change& change) {
  platform::ListedFile again = platform::open_listed_file(
      file_name, platform::Access::ReadWrite, coding);
  if (again.status != platform::OpenStatus::Opened ||
      again.identity != identity) {
    return;
  }
  Change found = change;
  if (change.appended()) {
    found.length = std::max(change.length, again.length - RECORD_SIZE);
    found.position = found.length;
  }
  if (undo(again.file.get(), found)) std::ignore = again.file.close();
}

// Writes the record as `change` says: over the old record in its place, or
// after the file's end as the system finds it. When an append fails part
// way, `change` moves to where it went, for the undo; to -1 when nothing of
// it is in the file or the system cannot say where.
bool write_record(platform::NativeHandle handle, Change& change) {
  if (!change.appended()) {
    return platform::write_at(handle, change.record, change.position);
  }
  const std::int64_t written =
      platform::append(handle, change.record, change.length);
  if (written == RECORD_SIZE) return true;
  // Nothing written, or not known where it went: nothing to undo (-1).
  const std::int64_t place =
      written > 0 ? platform::last_append_place(handle, written, change.length)
                  : -1;
  change.length = change.position = place;
  return false;
}

}  // namespace

bool has_mp3_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  return dot != std::string_view::npos &&
         holds_mp3_extension_at(file_name, dot);
}

OpenedMp3 open_mp3_file(const ListedName& name) {
  OpenedMp3 opened;
  if (!has_mp3_extension(name.bytes)) {
    opened.outcome = UpdateOutcome::NotMp3;
    return opened;
  }
  opened.file = platform::open_listed_file(
      name.bytes, platform::Access::ReadWrite, name.coding);
  switch (opened.file.status) {
    case platform::OpenStatus::Opened:
      opened.opened = true;
      break;
    case platform::OpenStatus::Denied:
      // A file that can still be read is one we may not write; anything
      // else is not there for us.
      opened.outcome = can_be_read(name.bytes, name.coding)
                           ? UpdateOutcome::WriteError
                           : UpdateOutcome::NotFound;
      break;
    case platform::OpenStatus::NotFound:
    case platform::OpenStatus::Refused:
      opened.outcome = UpdateOutcome::NotFound;
      break;
  }
  return opened;
}

UpdateOutcome update_mp3_file(const ListedName& name, const TagFields& fields) {
  OpenedMp3 opened = open_mp3_file(name);
  return write_mp3_record(opened, name, fields);
}

UpdateOutcome write_mp3_record(OpenedMp3& mp3, const ListedName& name,
                               const TagFields& fields) {
  if (!mp3.opened) return mp3.outcome;
  platform::ListedFile& opened = mp3.file;
  TagRecord old_record{};
  const TagRecord record = build_tag_record(fields);
  Change change{opened.length,
                record_position(opened.file.get(), opened.length, old_record),
                old_record, record};

  if (!write_record(opened.file.get(), change)) {
    if (change.position >= 0) std::ignore = undo(opened.file.get(), change);
    return UpdateOutcome::WriteError;
  }
  if (!opened.file.close()) {
    restore_after_failed_close(name.bytes, name.coding, opened.identity,
                               change);
    return UpdateOutcome::WriteError;
  }
  return UpdateOutcome::Tagged;
}

}  // namespace wyvo
