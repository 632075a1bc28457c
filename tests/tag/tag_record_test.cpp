#include "tag/tag_record.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace wyvo::testing {
namespace {

template <std::size_t Width>
void set(std::array<char, Width>& field, const std::string& value) {
  const std::string padded = pad(value, Width);
  std::copy(padded.begin(), padded.end(), field.begin());
}

struct RecordCase {
  const char* name;
  std::string title, artist, album, year, comment;
  std::string record;  // all 128 bytes
};

TEST(TagRecordTest, FieldsStandBackToBackInRecordOrder) {
  const RecordCase cases[] = {
      {"all blank", "", "", "", "", "", "TAG" + std::string(124, ' ') + "\xff"},
      {"short values padded with blanks", "Intro", "Band", "Live", "1999", "",
       "TAG" + pad("Intro", 30) + pad("Band", 30) + pad("Live", 30) + "1999" +
           std::string(30, ' ') + "\xff"},
      // Full fields meet with nothing between them; a percent sign or a high
      // byte is stored as that byte, and the comment's 29th byte is no
      // ID3v1.1 track marker.
      {"full fields and any bytes", std::string(29, 'T') + "%", "%s%n\xff\x80",
       std::string(30, '\xff'), "\xff\xfe\xfd\xfc", std::string(30, 'C'),
       "TAG" + std::string(29, 'T') + "%" + pad("%s%n\xff\x80", 30) +
           std::string(30, '\xff') + "\xff\xfe\xfd\xfc" + std::string(30, 'C') +
           "\xff"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    TagFields fields;
    set(fields.title, c.title);
    set(fields.artist, c.artist);
    set(fields.album, c.album);
    set(fields.year, c.year);
    set(fields.comment, c.comment);
    const TagRecord record = build_tag_record(fields);
    EXPECT_EQ(std::string(record.begin(), record.end()), c.record);
  }
}

}  // namespace
}  // namespace wyvo::testing
