// Puts the ID3v1 record at the end of one MP3 file.
#ifndef WYVO_TAG_MP3_FILE_H_
#define WYVO_TAG_MP3_FILE_H_

#include <string_view>

#include "platform/platform.h"
#include "platform/text.h"
#include "tag/tag_fields.h"

namespace wyvo {

enum class [[nodiscard]] UpdateOutcome{
    NotMp3,      // the name fails the extension test; nothing is opened
    NotFound,    // no regular file of that name can be read
    WriteError,  // the file can be read, but not written, or the write failed
    Tagged,      // the record has been written and the file closed
};

// True when the four bytes from the name's last dot are ".mp3", A to Z
// folded to a to z; bytes after those four are not looked at.
[[nodiscard]] bool has_mp3_extension(std::string_view file_name);

// A listed file's name: its bytes (NUL-terminated) and how the list writes
// them.
struct ListedName {
  const char* bytes;
  platform::NameCoding coding = platform::NameCoding::Bytes;
};

// A listed MP3 file opened for its record, or the outcome that ends its
// update before the write (NotMp3, NotFound, WriteError), and the reading
// of its name that reached what is there (platform::ListedFile).
struct OpenedMp3 {
  platform::ListedFile file;
  bool opened = false;
  UpdateOutcome outcome = UpdateOutcome::NotFound;  // when not opened
  [[nodiscard]] platform::NameCoding reached_as() const {
    return file.reached_as;
  }
};

// The update of one listed file in its two steps, so that its name can be
// shown between them: open_mp3_file() opens the file `name` of the current
// directory for writing (a name that fails the extension test is not
// opened); write_mp3_record() then writes the record for `fields` over its
// old ID3v1 record, or after its end when it has none, closes it, and says
// how that went. Neither prints anything. A file that is NotFound, or a
// WriteError before the write, is not changed; after a failed write or close
// the tool puts back what it changed, as far as the file still holds only
// that (the record it wrote, in its place) and the system lets it.
[[nodiscard]] OpenedMp3 open_mp3_file(const ListedName& name);
UpdateOutcome write_mp3_record(OpenedMp3& mp3, const ListedName& name,
                               const TagFields& fields);

// Both steps at once.
UpdateOutcome update_mp3_file(const ListedName& name, const TagFields& fields);

}  // namespace wyvo

#endif  // WYVO_TAG_MP3_FILE_H_
