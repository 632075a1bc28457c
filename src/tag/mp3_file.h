// Puts the ID3v1 record at the end of one MP3 file.
#ifndef WYVO_TAG_MP3_FILE_H_
#define WYVO_TAG_MP3_FILE_H_

#include <string_view>

#include "input/settings.h"
#include "platform/platform.h"
#include "run/report.h"

namespace wyvo {

inline constexpr std::string_view MP3_EXTENSION = ".mp3";

enum class [[nodiscard]] UpdateOutcome{
    NotMp3,      // the name fails the extension test; nothing is opened
    NotFound,    // no regular file of that name can be read
    WriteError,  // the file can be read, but not written, or the write failed
    Tagged,      // the record has been written and the file closed
};

// True when the four bytes from the name's last dot are ".mp3", A to Z
// folded to a to z; bytes after those four are not looked at.
[[nodiscard]] bool has_mp3_extension(std::string_view file_name);

// Prints "Skip file NAME (REASON)".
void print_skip_line(const Report& report, std::string_view file_name,
                     std::string_view reason);

// Writes the record for `fields` over the file's old ID3v1 record, or after
// its end when it has none. `file_name` (NUL-terminated, written as `coding`
// says) names a file of the current directory. Prints one skip line to
// `report` for every outcome but Tagged; a file that is not Tagged is left
// exactly as it was.
UpdateOutcome update_mp3_file(const char* file_name, const TagFields& fields,
                              const Report& report,
                              platform::NameCoding coding);

}  // namespace wyvo

#endif  // WYVO_TAG_MP3_FILE_H_
