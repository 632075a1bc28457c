#include "tag/mp3_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/bytes.h"
#include "support/memory_stream.h"
#include "support/temp_folder.h"
#include "tag/tag_record.h"

namespace wyvo::testing {
namespace {

TEST(Mp3FileTest, ExtensionTest) {
  const std::pair<std::string, bool> cases[] = {
      {"song.mp3", true},
      {"SONG.MP3", true},
      {"Song.Mp3", true},
      {"song.mp3x", true},
      {".mp3", true},
      {"a.b.mp3", true},
      {"song.mp3~", true},
      {"song.mp", false},
      {"song.mp4", false},
      {"song.mp3.bak", false},
      {"song", false},
      {"", false},
      {"song.", false},
      {"song.\xcdp3", false},  // a high byte is not folded
      {"song.m\xd0"
       "3",
       false},
  };
  for (const auto& [name, passes] : cases) {
    EXPECT_EQ(has_mp3_extension(name), passes) << name;
  }
}

class Mp3PlacementTest : public TempFolderTest {};

struct PlacementCase {
  const char* name;
  std::string before;
  bool appended;  // else the last 128 bytes are replaced
};

TEST_F(Mp3PlacementTest, RecordReplacesAnOldOneOrIsAppended) {
  const PlacementCase cases[] = {
      {"300 bytes, TAG at 172", bytes_with_marker_at(300, 172, "TAG"), false},
      {"300 bytes, no TAG", std::string(300, 'a'), true},
      {"lower-case tag", bytes_with_marker_at(300, 172, "tag"), true},
      {"TAg: the third byte differs", bytes_with_marker_at(300, 172, "TAg"),
       true},
      {"TaG: the second byte differs", bytes_with_marker_at(300, 172, "TaG"),
       true},
      {"TAG one byte early", bytes_with_marker_at(300, 171, "TAG"), true},
      {"TAG one byte late", bytes_with_marker_at(300, 173, "TAG"), true},
      {"128 bytes starting with TAG", bytes_with_marker_at(128, 0, "TAG"),
       false},
      {"127 bytes starting with TAG", bytes_with_marker_at(127, 0, "TAG"),
       true},
      {"100 bytes starting with TAG", bytes_with_marker_at(100, 0, "TAG"),
       true},
      {"empty file", "", true},
      {"binary bytes kept", std::string("\0\xff\r\n\x1A", 5), true},
  };
  TagFields fields;
  fields.title = blank_field;
  fields.title[0] = 'T';
  const TagRecord built = build_tag_record(fields);
  const std::string record(built.begin(), built.end());
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file("f.mp3", c.before));
    MemoryStream out;
    EXPECT_EQ(update_mp3_file({"f.mp3"}, fields, Report(out.get())),
              UpdateOutcome::Tagged);
    EXPECT_EQ(out.text(), "");
    const std::string expected =
        c.appended ? c.before + record
                   : c.before.substr(0, c.before.size() - 128) + record;
    EXPECT_EQ(read_file("f.mp3"), expected);
  }
}

}  // namespace
}  // namespace wyvo::testing
