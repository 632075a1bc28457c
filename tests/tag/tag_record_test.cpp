#include "tag/tag_record.h"

#include <gtest/gtest.h>

#include <string>

namespace wyvo::testing {
namespace {

template <std::size_t Width>
void set(std::array<char, Width>& field, const std::string& value) {
  std::string padded = value;
  padded.resize(Width, ' ');
  std::copy(padded.begin(), padded.end(), field.begin());
}

std::string as_string(const TagRecord& record) {
  return {record.begin(), record.end()};
}

TEST(TagRecordTest, AllBlankFields) {
  EXPECT_EQ(as_string(build_tag_record(TagFields{})),
            "TAG" + std::string(124, ' ') + "\xff");
}

TEST(TagRecordTest, FieldsStandBackToBackInRecordOrder) {
  TagFields fields;
  set(fields.title, "Intro");
  set(fields.artist, "Band");
  set(fields.album, "Live");
  set(fields.year, "1999");
  const std::string expected =
      "TAG"
      "Intro" +
      std::string(25, ' ') + "Band" + std::string(26, ' ') + "Live" +
      std::string(26, ' ') + "1999" + std::string(30, ' ') + "\xff";
  EXPECT_EQ(as_string(build_tag_record(fields)), expected);
}

TEST(TagRecordTest, FullFieldsAndAnyBytesAreCopiedWhole) {
  TagFields fields;
  set(fields.title, std::string(29, 'T') + "%");
  set(fields.artist, "%s%n\xff\x80");
  set(fields.album, std::string(30, '\xff'));
  set(fields.year, "\xff\xfe\xfd\xfc");
  set(fields.comment, std::string(30, 'C'));
  const TagRecord record = build_tag_record(fields);
  const std::string expected = "TAG" + std::string(29, 'T') + "%" +
                               "%s%n\xff\x80" + std::string(24, ' ') +
                               std::string(30, '\xff') + "\xff\xfe\xfd\xfc" +
                               std::string(30, 'C') + "\xff";
  EXPECT_EQ(as_string(record), expected);
  EXPECT_EQ(record[125], 'C');  // no ID3v1.1 track number
}

}  // namespace
}  // namespace wyvo::testing
