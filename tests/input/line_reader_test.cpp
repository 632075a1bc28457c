#include "input/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/bytes.h"
#include "support/streams.h"

namespace wyvo::testing {
namespace {

struct Line {
  std::string stored;   // the bytes before the terminating NUL
  std::string content;  // what line_content gives for them
};

struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<Line> lines;
};

// Reads the row's input to its end: each line as the row gives it (the
// stored bytes, then the terminating NUL), then no line, and no line again.
void expect_lines(const ReaderCase& c) {
  TextInput input = input_from(c.input);
  // One buffer serves all lines of the input, so a short line after a long one finds old bytes
  // behind it and needs its own NUL.
  LineBuffer line{};
  for (const Line& expected : c.lines) {
    // A failed ASSERT returns from this helper only; the calling test goes on with its next row.
    ASSERT_TRUE(read_line(input, line));
    // The length is given, one more for the NUL, because a stored line can itself contain a NUL:
    // "ab\0cd\n" is stored whole, though its content is just "ab".
    EXPECT_EQ(std::string(line.data(), expected.stored.size() + 1),
              expected.stored + '\0');
    EXPECT_EQ(line_content(line), expected.content);
  }
  EXPECT_FALSE(read_line(input, line));
  EXPECT_FALSE(read_line(input, line)) << "no line stays so";
}

TEST(LineReaderTest, ByteFilterAndLineLengths) {
  const std::string a253(253, 'a');
  const std::string a254(254, 'a');
  const std::string a300(300, 'a');
  std::string a254_with_crs;
  // Makes 508 bytes of which 254 are CRs. They must not count towards the length of a line, so the
  // result equals that of 254 plain bytes.
  for (int i = 0; i < 254; ++i) a254_with_crs += "a\r";
  // A line stores at most 254 bytes, its LF included. 253 bytes and the LF fit; after 254 the LF
  // comes as a line of its own with empty content; 300 bytes split into 254 and 46.
  const ReaderCase cases[] = {
      {"empty file", "", {}},
      {"CR LF", "abcd\r\n", {{"abcd\n", "abcd"}}},
      {"CR inside", "ab\rcd\n", {{"abcd\n", "abcd"}}},
      {"CR-only line ends run together", "ab\rcd\r", {{"abcd", "abcd"}}},
      {"last line without LF", "x\nabcd", {{"x\n", "x"}, {"abcd", "abcd"}}},
      {"0x1A ends the input",
       "ab\x1A"
       "cd\nef\n",
       {{"ab", "ab"}}},
      {"0x1A first",
       "\x1A"
       "abc\n",
       {}},
      {"0xFF is ordinary",
       "\xff\x80\xfe\n",
       {{"\xff\x80\xfe\n", "\xff\x80\xfe"}}},
      {"NUL ends the content",
       std::string("ab\0cd\n", 6),
       {{std::string("ab\0cd\n", 6), "ab"}}},
      {"253 bytes", a253 + "\n", {{a253 + "\n", a253}}},
      {"254 bytes", a254 + "\n", {{a254, a254}, {"\n", ""}}},
      {"254 bytes with CRs", a254_with_crs + "\n", {{a254, a254}, {"\n", ""}}},
      {"300 bytes",
       a300 + "\n",
       {{a254, a254}, {std::string(46, 'a') + "\n", std::string(46, 'a')}}},
      {"empty lines", "\n\r\n", {{"\n", ""}, {"\n", ""}}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_lines(c);
  }
}

// Only the first three bytes as stored can be the mark; anywhere else its
// bytes are ordinary bytes of a line.
TEST(LineReaderTest, ByteOrderMarkFirstIsNotRead) {
  const std::string mark = "\xEF\xBB\xBF";
  // The mark is looked for before CRs are dropped: with a CR in front of it or inside it, its
  // three bytes stay in the line. Of two marks only the first goes, and a partial mark is given
  // back as text.
  const ReaderCase cases[] = {
      {"mark and CR LF lines",
       mark + "a b\r\nc\r\n",
       {{"a b\n", "a b"}, {"c\n", "c"}}},
      {"mark and a quoted name", mark + "\"q\" d", {{"\"q\" d", "\"q\" d"}}},
      {"only a mark", mark, {}},
      {"mark alone on line 1", mark + "\nx", {{"\n", ""}, {"x", "x"}}},
      {"two marks", mark + mark + "a", {{mark + "a", mark + "a"}}},
      {"mark on line 2",
       "a\n" + mark + "b",
       {{"a\n", "a"}, {mark + "b", mark + "b"}}},
      {"two of the three bytes",
       "\xEF\xBB"
       "a",
       {{"\xEF\xBB"
         "a",
         "\xEF\xBB"
         "a"}}},
      {"one byte, then the end", "\xEF", {{"\xEF", "\xEF"}}},
      {"CR before the mark", "\r" + mark + "a", {{mark + "a", mark + "a"}}},
      {"CR inside the mark",
       "\xEF\r\xBB\xBF"
       "a",
       {{"\xEF\xBB\xBF"
         "a",
         "\xEF\xBB\xBF"
         "a"}}},
      {"0x1A inside the mark",
       "\xEF\x1A\xBF"
       "a",
       {{"\xEF", "\xEF"}}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_lines(c);
  }
}

// A file that begins with a UTF-16 mark gives the lines the same text in
// UTF-8 with a mark gives, its pieces of 254 bytes counted in UTF-8; what
// is no UTF-16 becomes U+FFFD.
TEST(LineReaderTest, Utf16IsReadAsUtf8) {
  const std::string zhe = "\xD0\x96";  // Cyrillic capital Zhe
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string le_mark = "\xFF\xFE";
  std::string a_zhe150 = "a";
  a_zhe150 += repeat(150, zhe);
  const ReaderCase cases[] = {
      {"little-endian, CR LF",
       utf16_with_mark("a " + zhe + "\r\nb\r\n"),
       {{"a " + zhe + "\n", "a " + zhe}, {"b\n", "b"}}},
      {"big-endian",
       utf16_with_mark("x " + zhe + "\n", true),
       {{"x " + zhe + "\n", "x " + zhe}}},
      {"a pair of surrogates",
       utf16_with_mark("\xF0\x9F\x98\x80\n"),
       {{"\xF0\x9F\x98\x80\n", "\xF0\x9F\x98\x80"}}},
      {"an unpaired high surrogate",
       le_mark + std::string("\x00\xD8"
                             "a\0",
                             4),
       {{replacement + "a", replacement + "a"}}},
      {"a low surrogate alone",
       le_mark + std::string("\x00\xDC"
                             "a\0",
                             4),
       {{replacement + "a", replacement + "a"}}},
      {"a high surrogate last",
       le_mark + std::string("a\0\x00\xD8", 4),
       {{"a" + replacement, "a" + replacement}}},
      {"an odd last byte",
       le_mark + std::string("a\0b", 3),
       {{"a" + replacement, "a" + replacement}}},
      {"the mark alone", le_mark, {}},
      {"0x1A ends the text",
       utf16_with_mark("ab\x1A"
                       "cd\n"),
       {{"ab", "ab"}}},
      // 301 bytes in UTF-8: the first piece ends inside the 127th letter.
      {"a line longer than a piece",
       utf16_with_mark(a_zhe150 + "\n"),
       {{a_zhe150.substr(0, 254), a_zhe150.substr(0, 254)},
        {a_zhe150.substr(254) + "\n", a_zhe150.substr(254)}}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_lines(c);
    TextInput input = input_from(c.input);
    LineBuffer line{};
    std::ignore = read_line(input, line);
    EXPECT_TRUE(input.began_with_mark());
  }
}

// UTF-16 is converted a block at a time: text of several blocks reads as the
// same text in UTF-8 does, whichever character, pair of surrogates or line
// end a block boundary falls on.
TEST(LineReaderTest, Utf16OfManyBlocksReadsAsItsUtf8) {
  const std::string zhe = "\xD0\x96";
  const std::string smile = "\xF0\x9F\x98\x80";
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) {
    text += "line " + std::to_string(i) + " " + zhe + (i % 3 == 0 ? smile : "");
    text += i % 5 == 0 ? "\r\n" : "\n";
    if (i % 7 == 0) text += std::string(i % 300, 'x') + "\n";
  }
  const auto lines_of = [](const std::string& bytes) {
    TextInput input = input_from(bytes);
    std::vector<std::string> lines;
    LineBuffer line{};
    while (read_line(input, line)) lines.emplace_back(line.data());
    return lines;
  };
  for (const std::string& front :
       {std::string(), std::string("a"), zhe, smile}) {
    SCOPED_TRACE("text after " + std::to_string(front.size()) + " bytes");
    const std::string shifted = front + text;
    const std::vector<std::string> expected =
        lines_of("\xEF\xBB\xBF" + shifted);
    EXPECT_EQ(lines_of(utf16_with_mark(shifted)), expected);
    EXPECT_EQ(lines_of(utf16_with_mark(shifted, true)), expected);
  }
}

// UTF-32 is refused, and so is text whose first four bytes have the zero
// bytes of UTF-16 or UTF-32 without a mark; FF FE 00 00 is UTF-32's mark,
// not the UTF-16 of U+0000. Any other zero byte is a byte of the text.
TEST(LineReaderTest, TextInUtf32OrWithoutItsMarkIsRefused) {
  using Unreadable = TextInput::Unreadable;
  const struct {
    const char* name;
    std::string bytes;
    Unreadable expected;
  } rows[] = {
      {"UTF-32 LE with its mark", std::string("\xFF\xFE\0\0a\0\0\0", 8),
       Unreadable::Utf32},
      {"UTF-32 BE with its mark", std::string("\0\0\xFE\xFF\0\0\0a", 8),
       Unreadable::Utf32},
      {"UTF-16 LE without a mark", std::string("T\0A\0G\0", 6),
       Unreadable::WideWithoutMark},
      {"UTF-16 BE without a mark", std::string("\0T\0A\0G", 6),
       Unreadable::WideWithoutMark},
      {"UTF-32 LE without a mark", std::string("T\0\0\0A\0\0\0", 8),
       Unreadable::WideWithoutMark},
      {"UTF-32 BE without a mark", std::string("\0\0\0T\0\0\0A", 8),
       Unreadable::WideWithoutMark},
      {"UTF-16 LE with its mark",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       Unreadable::No},
      {"UTF-16 BE with its mark", std::string("\xFE\xFF\0a", 4),
       Unreadable::No},
      {"an empty line, then a zero byte", std::string("\n\0a.mp3 T\n", 10),
       Unreadable::No},
      {"zero bytes later", std::string("abcd\0\0\0", 7), Unreadable::No},
      {"four zero bytes", std::string(4, '\0'), Unreadable::No},
      {"three bytes of UTF-16", std::string("a\0b", 3), Unreadable::No},
      {"text", "abcd", Unreadable::No},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(input_from(row.bytes).unreadable(), row.expected);
  }
  // The zero byte of a readable text is a byte of its line, where it ends
  // the line's content: this line is empty.
  TextInput input = input_from(std::string("\n\0a.mp3 T\n", 10));
  LineBuffer line{};
  ASSERT_TRUE(read_line(input, line));
  ASSERT_TRUE(read_line(input, line));
  EXPECT_EQ(std::string(line.data(), 3), std::string("\0a.", 3));
  EXPECT_EQ(line_content(line), "");
}

TEST(LineReaderTest, NoLineLeavesTheBufferUnchanged) {
  TextInput input = input_from("");
  LineBuffer line{};
  // Neither zero nor a blank, so even a lone NUL written at the front would show in the
  // comparison.
  line.fill('q');
  const LineBuffer before = line;
  EXPECT_FALSE(read_line(input, line));
  EXPECT_EQ(line, before);
}

}  // namespace
}  // namespace wyvo::testing
