// The walk over the description list, fed through the reader's seam.
#include <gtest/gtest.h>

#include "run/run_driver.h"
#include "support/bytes.h"
#include "support/memory_stream.h"
#include "support/streams.h"
#include "support/temp_folder.h"

namespace wyvo::testing {
namespace {

class EntryLoopTest : public TempFolderTest {};

// A read error in the middle of a line ends the list there: the entries
// before it are tagged, the interrupted one is lost, nothing after is read.
TEST_F(EntryLoopTest, ReadErrorMidLineEndsTheList) {
  ASSERT_TRUE(write_file("a.mp3", "a"));
  ASSERT_TRUE(write_file("b.mp3", "b"));
  TextInput list = failing_input("a.mp3 First\nb.mp3 Sec");
  LineBuffer line{};
  TagFields fields;
  MemoryStream out;
  const std::uint32_t count =
      tag_listed_files(list, line, fields, Report(out.get()));
  EXPECT_EQ(out.text(), "a.mp3\n");
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(read_file("a.mp3").size(), 1u + 128u);
  EXPECT_EQ(read_file("b.mp3"), "b");
}

}  // namespace
}  // namespace wyvo::testing
