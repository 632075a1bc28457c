#include "tag/mp3_file.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace wyvo::testing
