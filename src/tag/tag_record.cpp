#include "tag/tag_record.h"

#include <cstring>
#include <span>

namespace wyvo {
namespace {

// Copies one field to the front of `out`; returns the bytes still to fill.
// (A copy of bytes as they are: char and unsigned char alike.)
template <std::size_t Width>
std::span<unsigned char> put(std::span<unsigned char> out,
                             const std::array<char, Width>& field) {
  std::memcpy(out.data(), field.data(), Width);
  return out.subspan(Width);
}

}  // namespace

TagRecord build_tag_record(const TagFields& fields) {
  TagRecord record{};
  std::span<unsigned char> rest = record;
  rest = put(rest, TAG_IDENTIFIER);
  rest = put(rest, fields.title);
  rest = put(rest, fields.artist);
  rest = put(rest, fields.album);
  rest = put(rest, fields.year);
  rest = put(rest, fields.comment);
  rest[0] = GENRE_NONE;
  return record;
}

}  // namespace wyvo
