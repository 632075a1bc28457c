#include "input/description_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace wyvo::testing {
namespace {

struct EntryCase {
  const char* name;
  std::string content;
  std::string file_name;
  std::string title;  // padded to 30 by the test
};

// The title the fields hold before a line is parsed: the previous entry's.
TextField previous_title() {
  // A new title shorter than the field must also overwrite the rest of it. "My description" has 14
  // bytes, so 16 blanks have to follow; an 'o' among them would be left from the previous entry.
  TextField title;
  title.fill('o');
  return title;
}

TEST(DescriptionParserTest, EntriesOfBothFormsAreTakenByteForByte) {
  const std::string n127(127, 'n');
  const std::string d29(29, 'd');
  const std::string d30(30, 'd');
  const EntryCase cases[] = {
      {"unquoted", "song.mp3 My description", "song.mp3", "My description"},
      {"later blanks belong to the description", "a.mp3   Rock", "a.mp3",
       "  Rock"},
      {"tab is part of the name", "a.mp3\tdesc with tab", "a.mp3\tdesc",
       "with tab"},
      {"leading blank gives an empty name", " leading.mp3 desc", "",
       "leading.mp3 desc"},
      {"trailing blank gives an empty title", "a.mp3 ", "a.mp3", ""},
      {"no blank: all name", "a.mp3", "a.mp3", ""},
      {"quote not first is ordinary", "a\"b.mp3 say \"hi\"", "a\"b.mp3",
       "say \"hi\""},
      {"quoted", "\"my song.mp3\" Long description text exceeding thirty",
       "my song.mp3", "Long description text exceedin"},
      {"byte after closing quote passed over", "\"a.mp3\"X desc", "a.mp3",
       " desc"},
      {"two blanks after closing quote", "\"a.mp3\"  desc", "a.mp3", " desc"},
      {"quotes side by side", "\"\" desc", "", "desc"},
      {"ends at closing quote", "\"a b.mp3\"", "a b.mp3", ""},
      {"ends one byte after", "\"a b.mp3\" ", "a b.mp3", ""},
      {"no closing quote: all name", "\"a b.mp3 desc", "a b.mp3 desc", ""},
      {"quotes inside a quoted description", "\"a\" \"q\" x", "a", "\"q\" x"},
      {"29-byte description", "a " + d29, "a", d29},
      {"30-byte description", "a " + d30, "a", d30},
      {"31-byte description", "a " + d30 + "X", "a", d30},
      {"blanks only", "a      ", "a", "     "},
      {"high bytes and percent", "\xe9.mp3 100% \xff\x80 %s%n", "\xe9.mp3",
       "100% \xff\x80 %s%n"},
      {"UTF-8 character at byte 30 becomes a blank",
       "a " + std::string(29, 'x') + "\xc3\xa9", "a", std::string(29, 'x')},
      {"8-bit text cut at byte 30", "a " + std::string(29, 'x') + "\xc3\xff",
       "a", std::string(29, 'x') + "\xc3"},
      // A line's piece of 254 bytes may end inside a character.
      {"UTF-8 whose last character its piece cut off",
       "a " + std::string(29, 'x') + "\xc3\xa9" + "\xe9\x9f", "a",
       std::string(29, 'x')},
      {"UTF-8 with a stray byte before its end",
       "a " + std::string(29, 'x') + "\xc3\xa9\xff" + "z", "a",
       std::string(29, 'x') + "\xc3"},
      {"127-byte name", n127 + " t", n127, "t"},
      {"127-byte quoted name", "\"" + n127 + "\" t", n127, "t"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    TagFields fields;
    fields.title = previous_title();
    const ParsedLine parsed = parse_description_entry(c.content, fields);
    const auto* entry = std::get_if<DescriptionEntry>(&parsed);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->name()), c.file_name);
    EXPECT_EQ(std::string(entry->title.data()), pad(c.title, 30));
    EXPECT_EQ(std::string(fields.title.data(), 30), pad(c.title, 30));
  }
}

// A description ends at its first 0x04, where another program's data
// begins; with Total Commander's mark after it (C2, or C3 82 in UTF-8) it is
// a multi-line description whose first line, up to the two bytes "\n", is
// the title.
TEST(DescriptionParserTest, DescriptionEndsWhereAnotherProgramsDataBegins) {
  const EntryCase cases[] = {
      {"multi-line", "a.mp3 Intro\\nThe long story\x04\xC2", "a.mp3", "Intro"},
      {"multi-line, blank first line", "a.mp3 \\n\\n\x04\xC2", "a.mp3", ""},
      {"multi-line of one line", "a.mp3 Just one line\x04\xC2", "a.mp3",
       "Just one line"},
      {"the mark in UTF-8", "a.mp3 Intro\\nMore\x04\xC3\x82", "a.mp3", "Intro"},
      {"another program's data alone",
       "a.mp3 \x04"
       "A0000000000013",
       "a.mp3", ""},
      {"another program's data after a description",
       "a.mp3 Song\x04Xdata\\nmore", "a.mp3", "Song"},
      {"\\n without the mark is two bytes", "a.mp3 C:\\new folder", "a.mp3",
       "C:\\new folder"},
      {"the mark past byte 30, cut as ever",
       "a.mp3 " + std::string(40, 'x') + "\x04\xC2", "a.mp3",
       std::string(30, 'x')},
      {"quoted name, multi-line", "\"a b.mp3\" One\\nTwo\x04\xC2", "a b.mp3",
       "One"},
      {"0x04 in the name stays", "a\x04.mp3 T", "a\x04.mp3", "T"},
      // Only the two bytes "\n" end the first line, not a backslash alone.
      {"a backslash before the first line's end",
       "a.mp3 AC\\DC live\\nsecond\x04\xC2", "a.mp3", "AC\\DC live"},
      // The mark is the byte right after 0x04, nowhere later.
      {"C2 later in another program's data",
       "a.mp3 Title\\nnot a break\x04"
       "A\xC2",
       "a.mp3", "Title\\nnot a break"},
      {"0x04 without the mark",
       "a.mp3 Title\\nnot a break\x04"
       "A0123",
       "a.mp3", "Title\\nnot a break"},
      {"two 0x04: the first ends it",
       "a.mp3 Title\x04"
       "data\x04more",
       "a.mp3", "Title"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    TagFields fields;
    const ParsedLine parsed = parse_description_entry(c.content, fields);
    const auto* entry = std::get_if<DescriptionEntry>(&parsed);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->name()), c.file_name);
    EXPECT_EQ(std::string(entry->title.data()), pad(c.title, 30));
  }
}

struct NoEntryCase {
  const char* name;
  std::string content;
  std::string too_long_name;  // "" for a line that holds nothing
};

// A line that makes no entry leaves the title as the previous entry left it.
TEST(DescriptionParserTest, LinesWithoutAnEntryLeaveTheTitle) {
  // One byte more than the longest name the table above accepts, 127.
  const std::string n128(128, 'n');
  const NoEntryCase cases[] = {
      {"empty content", "", ""},
      {"128-byte name", n128 + " t", n128},
      {"128-byte quoted name", "\"" + n128 + "\" t", n128},
      {"128-byte name without blank", n128, n128},
  };
  for (const NoEntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    TagFields fields;
    fields.title = previous_title();
    const ParsedLine parsed = parse_description_entry(c.content, fields);
    if (c.too_long_name.empty()) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(parsed));
    } else {
      const auto* too_long = std::get_if<NameTooLong>(&parsed);
      ASSERT_NE(too_long, nullptr);
      // The name comes back with all 128 bytes and without its quotes, not cut to the limit.
      EXPECT_EQ(too_long->file_name, c.too_long_name);
    }
    EXPECT_EQ(fields.title, previous_title());
  }
}

}  // namespace
}  // namespace wyvo::testing
