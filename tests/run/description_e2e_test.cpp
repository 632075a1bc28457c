// The description list as the tool walks it: which lines make entries, what
// is printed for them, and which title each file gets.
#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class DescriptionListTest : public StandardSettingsTest {};

TEST_F(DescriptionListTest, LinesWithoutContentArePassedOver) {
  ASSERT_TRUE(write_file("a.mp3", ""));
  ASSERT_TRUE(write_file("b.mp3", ""));
  ASSERT_TRUE(write_file("descript.ion", std::string("\n\r\n") + '\0' + "ignored.mp3 x\n" +
                                 '\0' + "\n" + "a.mp3 First\r\n\n" +
                                 "b.mp3 Last line without end"));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("a.mp3\nb.mp3\n", 2));
  EXPECT_EQ(read_file("a.mp3"), standard_record("First"));
  EXPECT_EQ(read_file("b.mp3"), standard_record("Last line without end"));
  EXPECT_FALSE(file_exists("ignored.mp3"));
}

TEST_F(DescriptionListTest, QuotedNameWithBlanksIsOneFile) {
  ASSERT_TRUE(write_file("my song.mp3", "x"));
  ASSERT_TRUE(write_file("descript.ion",
             "\"my song.mp3\" Long description text exceeding thirty\n"));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("my song.mp3\n", 1));
  EXPECT_EQ(read_file("my song.mp3"),
            "x" + standard_record("Long description text exceedin"));
}

// A physical line longer than a line is read in pieces, and each later piece
// is parsed as a line of its own.
TEST_F(DescriptionListTest, LongPhysicalLineArrivesInPieces) {
  const std::string first_piece = "a.mp3 " + std::string(248, 'd');
  ASSERT_TRUE(write_file("a.mp3", ""));
  ASSERT_TRUE(write_file("descript.ion", first_piece + "b.mp3 second piece\n"));
  ASSERT_TRUE(write_file("b.mp3", ""));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("a.mp3\nb.mp3\n", 2));
  EXPECT_EQ(read_file("a.mp3"), standard_record(std::string(30, 'd')));
  EXPECT_EQ(read_file("b.mp3"), standard_record("second piece"));
}

TEST_F(DescriptionListTest, FileListedTwiceIsPrintedAndCountedTwice) {
  ASSERT_TRUE(write_file("a.mp3", std::string(10, 'z')));
  ASSERT_TRUE(write_file("descript.ion", "a.mp3 One\na.mp3 Two\n"));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report("a.mp3\na.mp3\n", 2));
  EXPECT_EQ(read_file("a.mp3"), std::string(10, 'z') + standard_record("Two"));
}

// A name that does not fit is reported and skipped: cutting it would name
// another file. The next entry gets its own title, not the skipped one.
TEST_F(DescriptionListTest, NameTooLongIsReportedAndNotCounted) {
  const std::string long_name = std::string(124, 'n') + ".mp3";  // 128 bytes
  const std::string longest = std::string(123, 'm') + ".mp3";    // 127 bytes
  ASSERT_TRUE(write_file(longest, ""));
  ASSERT_TRUE(write_file("descript.ion", long_name + " Long\n\"" + long_name + "\" Q\n" +
                                 longest + " Fits\n"));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out,
            report(long_name + "\nSkip file " + long_name +
                       " (name too long)\n" + long_name + "\nSkip file " +
                       long_name + " (name too long)\n" + longest + "\n",
                   1));
  EXPECT_FALSE(file_exists(long_name));
  EXPECT_EQ(read_file(longest), standard_record("Fits"));
}

TEST_F(DescriptionListTest, NamesAndDescriptionsAreBytes) {
  const std::string name = "\xe9t\xc3\xa9 100%s.mp3";
  ASSERT_TRUE(write_file(name, ""));
  ASSERT_TRUE(write_file("descript.ion", "\"" + name + "\" 100% Pure \xff\n"));
  const RunResult result = run_tool();
  EXPECT_EQ(result.out, report(name + "\n", 1));
  EXPECT_EQ(read_file(name), standard_record("100% Pure \xff"));
}

}  // namespace
}  // namespace wyvo::testing
