#include "input/description_list.h"

#include <gtest/gtest.h>

#include <string>

namespace wyvo::testing {
namespace {

enum class Kind { NoEntry, Entry, TooLong };

struct EntryCase {
  const char* name;
  std::string content;
  Kind kind;
  std::string file_name;
  std::string title;  // padded to 30 by the test
};

std::string padded(const std::string& title) {
  std::string field = title;
  field.resize(30, ' ');
  return field;
}

TEST(DescriptionListTest, ParsesBothFormsByteForByte) {
  const std::string n127(127, 'n');
  const std::string n128(128, 'n');
  const std::string d29(29, 'd');
  const std::string d30(30, 'd');
  const EntryCase cases[] = {
      {"empty content", "", Kind::NoEntry, "", ""},
      {"unquoted", "song.mp3 My description", Kind::Entry, "song.mp3",
       "My description"},
      {"later blanks belong to the description", "a.mp3   Rock", Kind::Entry,
       "a.mp3", "  Rock"},
      {"tab is part of the name", "a.mp3\tdesc with tab", Kind::Entry,
       "a.mp3\tdesc", "with tab"},
      {"leading blank gives an empty name", " leading.mp3 desc", Kind::Entry,
       "", "leading.mp3 desc"},
      {"trailing blank gives an empty title", "a.mp3 ", Kind::Entry, "a.mp3",
       ""},
      {"no blank: all name", "a.mp3", Kind::Entry, "a.mp3", ""},
      {"quote not first is ordinary", "a\"b.mp3 say \"hi\"", Kind::Entry,
       "a\"b.mp3", "say \"hi\""},
      {"quoted", "\"my song.mp3\" Long description text exceeding thirty",
       Kind::Entry, "my song.mp3", "Long description text exceedin"},
      {"byte after closing quote passed over", "\"a.mp3\"X desc", Kind::Entry,
       "a.mp3", " desc"},
      {"two blanks after closing quote", "\"a.mp3\"  desc", Kind::Entry,
       "a.mp3", " desc"},
      {"quotes side by side", "\"\" desc", Kind::Entry, "", "desc"},
      {"ends at closing quote", "\"a b.mp3\"", Kind::Entry, "a b.mp3", ""},
      {"ends one byte after", "\"a b.mp3\" ", Kind::Entry, "a b.mp3", ""},
      {"no closing quote: all name", "\"a b.mp3 desc", Kind::Entry,
       "a b.mp3 desc", ""},
      {"quotes inside a quoted description", "\"a\" \"q\" x", Kind::Entry, "a",
       "\"q\" x"},
      {"29-byte description", "a " + d29, Kind::Entry, "a", d29},
      {"30-byte description", "a " + d30, Kind::Entry, "a", d30},
      {"31-byte description", "a " + d30 + "X", Kind::Entry, "a", d30},
      {"blanks only", "a      ", Kind::Entry, "a", "     "},
      {"high bytes and percent", "\xe9.mp3 100% \xff\x80 %s%n", Kind::Entry,
       "\xe9.mp3", "100% \xff\x80 %s%n"},
      {"multi-byte character cut at byte 30",
       "a " + std::string(29, 'x') + "\xc3\xa9", Kind::Entry, "a",
       std::string(29, 'x') + "\xc3"},
      {"127-byte name", n127 + " t", Kind::Entry, n127, "t"},
      {"127-byte quoted name", "\"" + n127 + "\" t", Kind::Entry, n127, "t"},
      {"128-byte name", n128 + " t", Kind::TooLong, n128, ""},
      {"128-byte quoted name", "\"" + n128 + "\" t", Kind::TooLong, n128, ""},
      {"128-byte name without blank", n128, Kind::TooLong, n128, ""},
  };
  for (const EntryCase& c : cases) {
    TagFields fields;
    fields.title.fill('o');  // the previous entry's title
    const ParsedLine parsed = parse_description_entry(c.content, fields);
    switch (c.kind) {
      case Kind::NoEntry:
        EXPECT_TRUE(std::holds_alternative<std::monostate>(parsed)) << c.name;
        break;
      case Kind::Entry: {
        const auto* entry = std::get_if<DescriptionEntry>(&parsed);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(std::string(entry->name()), c.file_name) << c.name;
        EXPECT_EQ(std::string(entry->title.data()), padded(c.title)) << c.name;
        EXPECT_EQ(std::string(fields.title.data(), 30), padded(c.title))
            << c.name;
        continue;
      }
      case Kind::TooLong: {
        const auto* too_long = std::get_if<NameTooLong>(&parsed);
        ASSERT_NE(too_long, nullptr) << c.name;
        EXPECT_EQ(too_long->file_name, c.file_name) << c.name;
        break;
      }
    }
    EXPECT_EQ(fields.title,
              [] {
                TextField old;
                old.fill('o');
                return old;
              }())
        << c.name << ": the title stays";
  }
}

}  // namespace
}  // namespace wyvo::testing
