// Read errors part way through an input file, made by a socket that fails
// after given bytes (so POSIX only): the reader loses the line
// it interrupted, the settings call that line missing, and the list ends.
#include <gtest/gtest.h>

#include "input/line_reader.h"
#include "input/settings.h"
#include "run/run_driver.h"
#include "support/bytes.h"
#include "support/memory_stream.h"
#include "support/streams.h"
#include "support/temp_folder.h"

namespace wyvo::testing {
namespace {

class ReadErrorPosixTest : public TempFolderTest {};

TEST_F(ReadErrorPosixTest, ReaderLosesTheLineAndEveryLaterOne) {
  TextInput input = failing_input("first\nsecond without end");
  LineBuffer line{};
  ASSERT_TRUE(read_line(input, line));
  EXPECT_EQ(line_content(line), "first");
  EXPECT_FALSE(read_line(input, line));
  EXPECT_FALSE(read_line(input, line));

  TextInput at_start = failing_input("");
  EXPECT_FALSE(read_line(at_start, line));
  EXPECT_FALSE(read_line(at_start, line));
}

// A read error is a missing line like any other: the run has no value for
// the field, so it must not go on with blanks.
TEST_F(ReadErrorPosixTest, SettingsLineCutByAReadErrorIsMissing) {
  TextInput settings = failing_input("TAG\n\nBand\nLi");
  LineBuffer line{};
  TagFields fields;
  EXPECT_EQ(read_settings(settings, line, fields), MissingLine::Album);
}

// A read error in the middle of a line ends the list there: the entries
// before it are tagged, the interrupted one is lost, nothing after is read.
TEST_F(ReadErrorPosixTest, ListCutByAReadErrorEndsThere) {
  ASSERT_TRUE(write_file("a.mp3", "a"));
  ASSERT_TRUE(write_file("b.mp3", "b"));
  TextInput list = failing_input("a.mp3 First\nb.mp3 Sec");
  LineBuffer line{};
  TagFields fields;
  MemoryStream out;
  const std::uint32_t count =
      tag_listed_files(list, line, fields, Report(out.get()));
  EXPECT_EQ(out.text(), "a.mp3\n");
  EXPECT_EQ(count, 1U);
  EXPECT_EQ(read_file("a.mp3").size(), 1U + 128U);
  EXPECT_EQ(read_file("b.mp3"), "b");
}

}  // namespace
}  // namespace wyvo::testing
