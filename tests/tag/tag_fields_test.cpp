#include "tag/tag_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace wyvo::testing {
namespace {

struct CutCase {
  const char* name;
  std::string text;
  std::size_t width;
  std::string field;  // padded with blanks to `width` by the test
};

// A text that does not fit is cut between characters when it is UTF-8 beyond
// doubt, and at its width when it may be any 8-bit coding (as on POSIX, and
// on Windows under a code page of one byte a character).
TEST(FitTextTest, UnicodeTextIsCutBetweenCharactersOtherTextAtItsWidth) {
  const std::string ya = "\xD0\xAF";  // Cyrillic capital Ya in UTF-8
  const std::string x27(27, 'x');
  const std::string x28(28, 'x');
  const std::string x29(29, 'x');
  const CutCase cases[] = {
      {"short text padded", "Intro", 30, "Intro"},
      {"ASCII cut at 30", std::string(31, 'a'), 30, std::string(30, 'a')},
      {"Cyrillic: the 15th letter does not fit",
       std::string("a") + repeat(15, ya), 30,
       std::string("a") + repeat(14, ya)},
      {"three-byte character at the cut", x28 + "\xE2\x82\xAC", 30, x28},
      {"four-byte character at the cut", x27 + "\xF0\x9F\x98\x80", 30, x27},
      {"exactly 30 bytes of UTF-8", repeat(15, ya), 30, repeat(15, ya)},
      {"30 bytes of UTF-8 kept whole before ASCII", repeat(15, ya) + "z", 30,
       repeat(15, ya)},
      {"CP1251 text whose 30th byte is 0xDF", x29 + "\xDF\xE0", 30,
       x29 + "\xDF"},
      {"UTF-8 with a stray 0xFF later is bytes", x29 + "\xC3\xA9\xFF", 30,
       x29 + "\xC3"},
      {"a lone continuation byte is bytes", x29 + "\xA9\xA9", 30, x29 + "\xA9"},
      {"UTF-8 whose last character was cut off", x29 + ya + "\xE9\x9F", 30,
       x29},
      {"UTF-8 whose piece ends 3 bytes into a 4-byte character",
       x29 + ya + "\xF0\x9F\x98", 30, x29},
      // The character cut off at the end lies inside the field: the cut
      // stops before it.
      {"a character cut off inside the field", ya + x27 + "\xE2\x82", 30,
       ya + x27},
      {"0xFF at the end is no cut-off character", x29 + ya + "\xFF", 30,
       x29 + "\xD0"},
      {"year: a character of three bytes does not fit twice",
       "\xEF\xBC\x92\xEF\xBC\x90", 4, "\xEF\xBC\x92"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string field(c.width, ' ');
    fit_text(c.text, field);
    EXPECT_EQ(field, pad(c.field, c.width));
  }
}

}  // namespace
}  // namespace wyvo::testing
