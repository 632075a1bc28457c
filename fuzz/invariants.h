// Checks shared by the fuzz targets. A broken invariant aborts with a message,
// which the fuzzer reports as a finding.
#ifndef WYVO_FUZZ_INVARIANTS_H_
#define WYVO_FUZZ_INVARIANTS_H_

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "input/settings.h"
#include "tag/tag_record.h"

namespace wyvo::fuzz {

inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

inline bool holds_line_bytes(std::span<const char> field) {
  return std::any_of(field.begin(), field.end(), [](char byte) {
    return byte == '\0' || byte == '\r' || byte == '\n';
  });
}

inline void check_fields(const TagFields& fields) {
  for (std::span<const char> field :
       {std::span<const char>(fields.title),
        std::span<const char>(fields.artist),
        std::span<const char>(fields.album), std::span<const char>(fields.year),
        std::span<const char>(fields.comment)}) {
    require(!holds_line_bytes(field), "no NUL, CR or LF in a field");
  }
}

// A record as it may stand in a file: TAG, no zero byte, 255 at its end.
inline bool is_valid_record(std::span<const unsigned char> record) {
  return record.size() == TAG_RECORD_SIZE && record[0] == 'T' &&
         record[1] == 'A' && record[2] == 'G' &&
         record[TAG_RECORD_SIZE - 1] == GENRE_NONE &&
         std::find(record.begin(), record.end(), 0) == record.end();
}

inline void check_record(const TagFields& fields) {
  const TagRecord record = build_tag_record(fields);
  require(is_valid_record(record), "record: TAG, no zero byte, 255 at end");
  require(std::memcmp(record.data() + 3, fields.title.data(), FIELD_WIDTH) == 0,
          "title at offset 3");
  require(
      std::memcmp(record.data() + 97, fields.comment.data(), FIELD_WIDTH) == 0,
      "comment at offset 97");
}

}  // namespace wyvo::fuzz

#endif  // WYVO_FUZZ_INVARIANTS_H_
