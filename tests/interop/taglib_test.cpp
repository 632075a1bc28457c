// TagLib, an ID3v1 reader that shares no code with the tool, reads back what
// the tool wrote into the sample album.
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <filesystem>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

namespace fs = std::filesystem;

class TagLibTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    for (const fs::directory_entry& file :
         fs::directory_iterator(WYVO_SAMPLE_DIR)) {
      fs::copy(file.path(), file.path().filename());
    }
  }
};

struct Expected {
  const char* file;
  const char* title;
};

TEST_F(TagLibTest, ReadsBackEveryTaggedSampleFile) {
  const long long retagged_length = file_size("05-retagged.mp3");
  const RunResult result = run_tool();
  ASSERT_EQ(result.exit_status, 0) << result.out << result.err;

  const Expected files[] = {
      {"01-intro.mp3", "Intro"},
      {"02 first light.mp3", "First Light, a description lon"},
      {"03-Tone.MP3", "A high tone"},
      {"04-silence.mp3", "Silence"},
      {"05-retagged.mp3", "Retagged"},
  };
  for (const Expected& expected : files) {
    TagLib::MPEG::File mp3(expected.file, false);
    ASSERT_TRUE(mp3.isValid()) << expected.file;
    ASSERT_TRUE(mp3.hasID3v1Tag()) << expected.file;
    const TagLib::ID3v1::Tag* tag = mp3.ID3v1Tag();
    EXPECT_EQ(tag->title().to8Bit(), expected.title) << expected.file;
    EXPECT_EQ(tag->artist().to8Bit(), "The Sample Band") << expected.file;
    EXPECT_EQ(tag->album().to8Bit(), "Tones and Silence") << expected.file;
    EXPECT_EQ(tag->year(), 2026U) << expected.file;
    // TagLib strips the blanks of every field but a full 30-byte comment.
    EXPECT_EQ(tag->comment().to8Bit(), "Tagged by wyvo                ")
        << expected.file;
    EXPECT_EQ(tag->track(), 0U) << expected.file << ": no ID3v1.1 track";
    EXPECT_EQ(tag->genreNumber(), 255U) << expected.file;
    EXPECT_EQ(tag->genre().to8Bit(), "") << expected.file;
  }

  // The ID3v2 tag at the front stays, and the old ID3v1 record at the end is
  // replaced in place.
  TagLib::MPEG::File retagged("05-retagged.mp3", false);
  ASSERT_TRUE(retagged.hasID3v2Tag());
  EXPECT_EQ(retagged.ID3v2Tag()->title().to8Bit(), "Old title");
  EXPECT_EQ(retagged.ID3v2Tag()->artist().to8Bit(), "Old artist");
  EXPECT_EQ(file_size("05-retagged.mp3"), retagged_length);
}

}  // namespace
}  // namespace wyvo::testing
