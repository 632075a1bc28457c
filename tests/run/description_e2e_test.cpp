// The description list as the tool walks it: which lines make entries, what
// is printed for them, and which title each file gets.
#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

using Files = std::map<std::string, std::string>;  // name -> bytes

// One run: the files before it, the list, the report's entry lines and
// count, and every file after it (files not named there must not exist).
struct ListCase {
  const char* name;
  Files before;
  std::string list;
  std::string entries;
  unsigned count;
  Files after;
};

class DescriptionE2eTest : public StandardSettingsTest {
 protected:
  // Runs each case in a fresh folder: the report's entry lines and count,
  // and every file after it.
  static void run_list_cases(std::span<const ListCase> cases) {
    for (const ListCase& c : cases) {
      SCOPED_TRACE(c.name);
      clear_folder(".");
      for (const auto& [name, bytes] : c.before) {
        ASSERT_TRUE(write_file(name_on_disk(name), bytes));
      }
      ASSERT_TRUE(write_file("descript.ion", c.list));
      const RunResult result = run_tool();
      EXPECT_EQ(result.out, report(c.entries, c.count));
      EXPECT_EQ(result.exit_status, 0);
      Files after;
      for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name != "wyvo.cfg" && name != "descript.ion") {
          after[name] = read_file(name);
        }
      }
      Files expected;
      for (const auto& [name, bytes] : c.after)
        expected[name_on_disk(name)] = bytes;
      EXPECT_EQ(after, expected);
    }
  }
};

TEST_F(DescriptionE2eTest, ListsAreWalkedLineByLine) {
  const std::string long_name = std::string(124, 'n') + ".mp3";  // 128 bytes
  const std::string longest = std::string(123, 'm') + ".mp3";    // 127 bytes
  const std::string bytes_name = "\xe9t\xc3\xa9 100%s.mp3";
  const ListCase cases[] = {
      {"lines without content are passed over",
       {{"a.mp3", ""}, {"b.mp3", ""}},
       std::string("\n\r\n") + '\0' + "ignored.mp3 x\n" + '\0' + "\n" +
           "a.mp3 First\r\n\n" + "b.mp3 Last line without end",
       "a.mp3\nb.mp3\n",
       2,
       {{"a.mp3", standard_record("First")},
        {"b.mp3", standard_record("Last line without end")}}},
      {"quoted name with blanks is one file",
       {{"my song.mp3", "x"}},
       "\"my song.mp3\" Long description text exceeding thirty\n",
       "my song.mp3\n",
       1,
       {{"my song.mp3",
         "x" + standard_record("Long description text exceedin")}}},
      // Each later piece of a long physical line is a line of its own.
      {"long physical line arrives in pieces",
       {{"a.mp3", ""}, {"b.mp3", ""}},
       "a.mp3 " + std::string(248, 'd') + "b.mp3 second piece\n",
       "a.mp3\nb.mp3\n",
       2,
       {{"a.mp3", standard_record(std::string(30, 'd'))},
        {"b.mp3", standard_record("second piece")}}},
      {"file listed twice is printed and counted twice",
       {{"a.mp3", std::string(10, 'z')}},
       "a.mp3 One\na.mp3 Two\n",
       "a.mp3\na.mp3\n",
       2,
       {{"a.mp3", std::string(10, 'z') + standard_record("Two")}}},
      // Cutting a name would name another file: it is reported, not counted,
      // and the next entry gets its own title.
      {"name too long is reported and not counted",
       {{longest, ""}},
       long_name + " Long\n\"" + long_name + "\" Q\n" + longest + " Fits\n",
       long_name + "\nSkip file " + long_name + " (name too long)\n" +
           long_name + "\nSkip file " + long_name + " (name too long)\n" +
           longest + "\n",
       1,
       {{longest, standard_record("Fits")}}},
      {"names and descriptions are bytes",
       {{bytes_name, ""}},
       "\"" + bytes_name + "\" 100% Pure \xff\n",
       bytes_name + "\n",
       1,
       {{bytes_name, standard_record("100% Pure \xff")}}},
  };
  run_list_cases(cases);
}

// Total Commander writes a multi-line description as one line, its line
// breaks as the two bytes "\n", and ends it with 0x04 and its mark. A line
// longer than a piece is looked along for that 0x04, up to its first 65,536
// bytes: with one, it is one entry (the title its first line when the mark
// follows, even beyond the piece), and the rest of the line makes no other;
// without one in reach, its later pieces are lines of their own as ever.
TEST_F(DescriptionE2eTest, LongLinesWithAnotherProgramsDataAreOneEntry) {
  const std::string d248(248, 'd');
  const std::string zhe = "\xD0\x96";
  const std::string kino = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE";
  // A line whose 0x04 is its byte `at` (from 0), after "x.mp3 " and d's,
  // and the report of its pieces when that 0x04 is out of reach.
  const auto line_with_data_at = [](std::size_t at) {
    return "x.mp3 " + std::string(at - 6, 'd') + "\x04\xC2\n";
  };
  const auto pieces_of = [](const std::string& line) {
    std::string entries = "x.mp3\n";
    for (std::size_t at = 254; at < line.size() - 1; at += 254) {
      const std::string piece =
          line.substr(at, std::min<std::size_t>(254, line.size() - 1 - at));
      entries += piece;
      entries += "\nSkip file ";
      entries += piece;
      entries += piece.size() >= 128 ? " (name too long)\n" : " (not Mp3)\n";
    }
    return entries;
  };
  const std::string far = line_with_data_at(65536);
  const ListCase cases[] = {
      {"a Total Commander line of 300 bytes",
       {{"x.mp3", ""}, {"y.mp3", ""}},
       "x.mp3 L1\\nL2 " + std::string(280, 'a') + "\x04\xC2\ny.mp3 Y\n",
       "x.mp3\ny.mp3\n",
       2,
       {{"x.mp3", standard_record("L1")}, {"y.mp3", standard_record("Y")}}},
      // 4 + 130 letters, 272 bytes once read as UTF-8.
      {"the same in UTF-16, longer than a piece only once converted",
       {{"x.mp3", ""}, {"y.mp3", ""}},
       utf16_with_mark("x.mp3 " + kino + "\\n" + repeat(130, zhe) +
                       "\x04\xC3\x82\r\ny.mp3 Y\r\n"),
       "x.mp3\ny.mp3\n",
       2,
       {{"x.mp3", standard_record(kino)}, {"y.mp3", standard_record("Y")}}},
      {"another program's data beyond the first piece",
       {{"x.mp3", ""}, {"y.mp3", ""}},
       "x.mp3 " + std::string(260, 'd') +
           "\x04"
           "A000013\ny.mp3 Y\n",
       "x.mp3\ny.mp3\n",
       2,
       {{"x.mp3", standard_record(std::string(30, 'd'))},
        {"y.mp3", standard_record("Y")}}},
      {"the mark's 0x04 the piece's last byte, its C2 beyond",
       {{"x.mp3", ""}, {"y.mp3", ""}},
       "x.mp3 One\\n" + std::string(242, 't') + "\x04\xC2\ny.mp3 Y\n",
       "x.mp3\ny.mp3\n",
       2,
       {{"x.mp3", standard_record("One")}, {"y.mp3", standard_record("Y")}}},
      {"the mark in the piece, more data beyond",
       {{"x.mp3", ""}, {"y.mp3", ""}},
       "x.mp3 A\\nB\x04\xC2" + std::string(300, 'z') + "\ny.mp3 Y\n",
       "x.mp3\ny.mp3\n",
       2,
       {{"x.mp3", standard_record("A")}, {"y.mp3", standard_record("Y")}}},
      {"0x04 as the line's byte 65,536",
       {{"x.mp3", ""}, {"y.mp3", ""}},
       line_with_data_at(65535) + "y.mp3 Y\n",
       "x.mp3\ny.mp3\n",
       2,
       {{"x.mp3", standard_record(std::string(30, 'd'))},
        {"y.mp3", standard_record("Y")}}},
      {"0x04 as the line's byte 65,537: pieces as ever",
       {{"x.mp3", ""}, {"y.mp3", ""}},
       far + "y.mp3 Y\n",
       pieces_of(far) + "y.mp3\n",
       2,
       {{"x.mp3", standard_record(std::string(30, 'd'))},
        {"y.mp3", standard_record("Y")}}},
      // A NUL ends the first piece's content inside its name: no
      // description to look along, the next piece a line of its own.
      {"a long line whose first piece has no description",
       {{"q.mp3", ""}, {"y.mp3", ""}},
       std::string(127, 'n') + std::string(1, '\0') + std::string(126, 'p') +
           "q.mp3 T\x04\xC2\ny.mp3 Y\n",
       std::string(127, 'n') + "\nSkip file " + std::string(127, 'n') +
           " (not Mp3)\nq.mp3\ny.mp3\n",
       2,
       {{"q.mp3", standard_record("T")}, {"y.mp3", standard_record("Y")}}},
      {"a long line without 0x04: pieces as ever",
       {{"x.mp3", ""}, {"y.mp3", ""}},
       "x.mp3 " + d248 + "y.mp3 L1\\nL2\n",
       "x.mp3\ny.mp3\n",
       2,
       {{"x.mp3", standard_record(std::string(30, 'd'))},
        {"y.mp3", standard_record("L1\\nL2")}}},
  };
  run_list_cases(cases);
}

}  // namespace
}  // namespace wyvo::testing
