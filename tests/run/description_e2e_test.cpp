// The description list as the tool walks it: which lines make entries, what
// is printed for them, and which title each file gets.
#include <map>

#include "support/tool_runner.h"

namespace wyvo::testing {
namespace {

class DescriptionE2eTest : public StandardSettingsTest {};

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

}  // namespace
}  // namespace wyvo::testing
