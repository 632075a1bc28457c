#include "tag/mp3_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/bytes.h"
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
  fields.title = BLANK_FIELD;
  fields.title[0] = 'T';
  const TagRecord built = build_tag_record(fields);
  const std::string record(built.begin(), built.end());
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file("f.mp3", c.before));
    EXPECT_EQ(update_mp3_file({"f.mp3"}, fields), UpdateOutcome::Tagged);
    const std::string expected =
        c.appended ? c.before + record
                   : c.before.substr(0, c.before.size() - 128) + record;
    EXPECT_EQ(read_file("f.mp3"), expected);
  }
}

// An APEv2 header or footer (32 bytes) as the published layout gives it:
// "APETAGEX", version 2000, the tag's size without the header, the item
// count, the flags (bit 29: this is the header), eight zero bytes.
// Version 1000 (APEv1) has a footer alone, and no flags.
std::string ape_header_or_footer(std::uint32_t items_size, std::uint32_t items,
                                 bool header, std::uint32_t version = 2000) {
  const auto little_endian = [](std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
      bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
  };
  const std::uint32_t flags =
      version == 1000 ? 0 : (1U << 31) | (header ? 1U << 29 : 0);
  return "APETAGEX" + little_endian(version) + little_endian(items_size + 32) +
         little_endian(items) + little_endian(flags) + std::string(8, '\0');
}

std::string with_byte(std::string bytes, std::size_t at, char byte) {
  bytes[at] = byte;
  return bytes;
}

// A whole APEv2 tag whose items take `items_size` bytes (one item).
std::string ape_tag(std::uint32_t items_size) {
  // An item: value size, flags, key "Title", NUL, value.
  const std::uint32_t value_size = items_size - 8 - 6;
  std::string item(4, '\0');
  item[0] = static_cast<char>(value_size);
  item += std::string(4, '\0') + "Title" + std::string(1, '\0') +
          std::string(value_size, 'v');
  return ape_header_or_footer(items_size, 1, true) + item +
         ape_header_or_footer(items_size, 1, false);
}

// A Lyrics3v2 block: "LYRICSBEGIN", fields (three-letter id, five-digit
// size, text), the six-digit size of all that, "LYRICS200". Its lyrics hold
// "TAG" at `tag_from_end` bytes before the block's end.
std::string lyrics3v2_block(std::size_t tag_from_end) {
  std::string text(200, 'l');
  text.replace(text.size() - (tag_from_end - 15), 3, "TAG");
  char size[16];
  std::snprintf(size, sizeof size, "%05zu", text.size());
  const std::string body = "LYRICSBEGINLYR" + std::string(size) + text;
  std::snprintf(size, sizeof size, "%06zu", body.size());
  return body + size + "LYRICS200";
}

// A Lyrics3 v1 block: "LYRICSBEGIN", the lyrics, "LYRICSEND"; "TAG" in the
// lyrics at 128 bytes before the end.
std::string lyrics3v1_block() {
  std::string lyrics(200, 'l');
  lyrics.replace(lyrics.size() - (128 - 9), 3, "TAG");
  return "LYRICSBEGIN" + lyrics + "LYRICSEND";
}

// Other tags that end a file may hold "TAG" where a record would begin; the
// record goes after them then. A file that ends in a real record after such
// a tag has that record replaced.
TEST_F(Mp3PlacementTest, TagsThatShareTheEndAreKeptWhole) {
  TagFields fields;
  const TagRecord built = build_tag_record(fields);
  const std::string record(built.begin(), built.end());
  const std::string old_record = "TAG" + std::string(124, 'o') + "\xff";
  const std::string audio(400, 'a');
  const PlacementCase cases[] = {
      // Items of 67 bytes put the header's "TAG" exactly 128 bytes from the
      // end.
      {"APEv2 tag, items of 67 bytes", audio + ape_tag(67), true},
      // Smaller items put it in the bytes before the tag, which may hold
      // "TAG" by chance: the footer that ends the file tells.
      {"APEv2 tag, items of 40 bytes",
       bytes_with_marker_at(400, 400 - 24, "TAG") + ape_tag(40), true},
      {"APEv2 footer with TAG in the items",
       audio + "TAG" + std::string(93, 'i') +
           ape_header_or_footer(96, 1, false),
       true},
      {"APEv2 tag, then a record", audio + ape_tag(67) + old_record, false},
      {"APEv1 tag with TAG 128 bytes from the end",
       audio + "TAG" + std::string(93, 'i') +
           ape_header_or_footer(96, 1, false, 1000),
       true},
      {"Lyrics3v2 with TAG 128 bytes from the end",
       audio + lyrics3v2_block(128), true},
      {"Lyrics3 v1 with TAG 128 bytes from the end", audio + lyrics3v1_block(),
       true},
      {"Lyrics3v2, then a record", audio + lyrics3v2_block(128) + old_record,
       false},
      {"plain file with a record", audio + old_record, false},
      {"plain file without a record", audio, true},
      // The header alone tells too: a tag cut short after its header.
      {"APEv2 header 131 bytes from the end, no footer",
       audio + ape_header_or_footer(67, 1, true) + std::string(99, 'i'), true},
      // A footer's mark without its version or reserved bytes is no footer.
      {"APEv2 footer mark with version 0",
       audio + "TAG" + std::string(93, 'i') +
           with_byte(ape_header_or_footer(96, 1, false), 9, '\0'),
       false},
      {"APEv2 footer mark with a reserved byte set",
       audio + "TAG" + std::string(93, 'i') +
           with_byte(ape_header_or_footer(96, 1, false), 31, '\x01'),
       false},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before != audio) {
      ASSERT_EQ(c.before.substr(c.before.size() - 128, 3), "TAG")
          << "the fixture holds TAG where a record would begin";
    }
    ASSERT_TRUE(write_file("f.mp3", c.before));
    EXPECT_EQ(update_mp3_file({"f.mp3"}, fields), UpdateOutcome::Tagged);
    const std::string expected =
        c.appended ? c.before + record
                   : c.before.substr(0, c.before.size() - 128) + record;
    EXPECT_EQ(read_file("f.mp3"), expected);
  }
}

// A record whose year ends in 'A' and whose comment begins "PETAGEX" ends in
// the mark of an APEv2 footer: it is still the tool's record, replaced by the
// next run, so the file grows once.
TEST_F(Mp3PlacementTest, RecordEndingInTheApeMarkIsReplaced) {
  TagFields fields;
  std::memcpy(fields.year.data(), "199A", 4);
  std::memcpy(fields.comment.data(), "PETAGEX", 7);
  const TagRecord built = build_tag_record(fields);
  const std::string record(built.begin(), built.end());
  ASSERT_EQ(record.substr(128 - 32, 8), "APETAGEX");
  const std::string audio(400, 'a');
  ASSERT_TRUE(write_file("f.mp3", audio));
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(update_mp3_file({"f.mp3"}, fields), UpdateOutcome::Tagged);
  }
  EXPECT_EQ(read_file("f.mp3"), audio + record);
}

}  // namespace
}  // namespace wyvo::testing
