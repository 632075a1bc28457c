/*
 * Runs read_settings on settings texts built in the tests and checks the fields it fills and the
 * missing line it reports. Lines count by position: two that are free, then artist, album, year
 * and comment. Values are cut or padded with blanks to the field's width.
 */
#include "input/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/streams.h"

namespace wyvo::testing {
namespace {

TEST(SettingsReaderTest, FieldsStartBlankAndTakeTheirValues) {
  // The last line has no line end and still counts; its 31st byte is dropped.
  TextInput settings =
      input_from("ignored\nignored\nBand\nLive\n19\n" + std::string(31, 'c'));
  LineBuffer line{};
  TagFields fields;
  ASSERT_EQ(read_settings(settings, line, fields), MissingLine::None);
  EXPECT_EQ(fields.title, BLANK_FIELD);
  EXPECT_EQ(std::string(fields.artist.data(), 30),
            "Band" + std::string(26, ' '));
  EXPECT_EQ(std::string(fields.album.data(), 30),
            "Live" + std::string(26, ' '));
  EXPECT_EQ(std::string(fields.year.data(), 4), "19  ");
  EXPECT_EQ(std::string(fields.comment.data(), 30), std::string(30, 'c'));
}

// A settings line in UTF-8 is cut between characters, as a title is.
TEST(SettingsReaderTest, Utf8ValuesAreCutBetweenCharacters) {
  const std::string band = "\xC3\x84rzte ";  // starts with A umlaut
  std::string text = "\n\n";
  text.append(29, 'a');
  text += "\xC3\xA9\nLive\n1999\nx";
  // Each repeat is 7 bytes, so x and four repeats make 29; the next character needs two bytes, and
  // a blank fills byte 30.
  for (int i = 0; i < 5; ++i) text += band;
  text += '\n';
  TextInput settings = input_from(text);
  LineBuffer line{};
  TagFields fields;
  ASSERT_EQ(read_settings(settings, line, fields), MissingLine::None);
  EXPECT_EQ(std::string(fields.artist.data(), 30), std::string(29, 'a') + " ");
  EXPECT_EQ(std::string(fields.comment.data(), 30),
            "x" + band + band + band + band + " ");
}

// Each missing line is named, the two free ones alike.
TEST(SettingsReaderTest, FirstMissingLineIsNamed) {
  // An empty line is present, not missing. Without the two free lines, 1999 lands in the artist
  // and Demo in the album, so the year is missing.
  const std::pair<std::string, MissingLine> rows[] = {
      {"", MissingLine::Free},
      {"TAG\n", MissingLine::Free},
      {"TAG\n\n", MissingLine::Artist},
      {"Band\nLive\n1999\nDemo\n", MissingLine::Year},
      {"TAG\n\nBand\nLive\n1999\n", MissingLine::Comment},
      {"TAG\n\nBand\nLive\n1999\nDemo", MissingLine::None},
  };
  for (const auto& [text, missing] : rows) {
    TextInput settings = input_from(text);
    LineBuffer line{};
    TagFields fields;
    EXPECT_EQ(read_settings(settings, line, fields), missing) << text;
  }
}

}  // namespace
}  // namespace wyvo::testing
