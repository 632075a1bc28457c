// The 128-byte ID3v1 record that ends every tagged MP3 file.
#ifndef WYVO_TAG_TAG_RECORD_H_
#define WYVO_TAG_TAG_RECORD_H_

#include <array>
#include <cstddef>

#include "tag/tag_fields.h"

namespace wyvo {

inline constexpr std::size_t TAG_RECORD_SIZE = 128;
inline constexpr unsigned char GENRE_NONE = 255;

// Layout: identifier, title, artist, album, year, comment, genre byte. The
// comment takes all 30 bytes, so no ID3v1.1 track number is ever written.
static_assert(IDENTIFIER_WIDTH + FIELD_WIDTH + FIELD_WIDTH + FIELD_WIDTH +
                  YEAR_WIDTH + FIELD_WIDTH + 1 ==
              TAG_RECORD_SIZE);

// Bytes, written by their length; no byte of a record means anything to the
// code that handles it.
using TagRecord = std::array<unsigned char, TAG_RECORD_SIZE>;

// The record for `fields`, each field copied whole, then GENRE_NONE.
[[nodiscard]] TagRecord build_tag_record(const TagFields& fields);

}  // namespace wyvo

#endif  // WYVO_TAG_TAG_RECORD_H_
