// How each listed name shows on a console that takes characters: a table
// of the names of one list in their order, since what the earlier names
// reached decides how a later name that reached nothing shows.
#include "report/name_shown.h"

#include <gtest/gtest.h>

#include <string_view>

namespace wyvo::testing {
namespace {

using platform::NameCoding;

struct NameRow {
  const char* name;
  std::string_view bytes;
  NameCoding reached_as;  // Bytes: reached nothing, or not opened
  NameCoding shown;
};

void expect_shown(NameShown& shown, std::span<const NameRow> rows) {
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shown.name(row.bytes, row.reached_as), row.shown);
  }
}

TEST(NameShownTest,
     NamesShowInTheReadingThatReachedTheirFilesOrTheListsCodePage) {
  const NameRow rows[] = {
      {"nothing reached yet: ANSI", "gone.mp3", NameCoding::Bytes,
       NameCoding::Ansi},
      {"8-bit, reached nothing", "caf\xE9.mp3", NameCoding::Bytes,
       NameCoding::Ansi},
      {"UTF-8 beyond doubt, reached nothing", "\xE6\x97\xA5.mp3",
       NameCoding::Bytes, NameCoding::Utf8},
      {"reached in OEM, ASCII alone", "x.mp3", NameCoding::Oem,
       NameCoding::Oem},
      {"an ASCII name taught nothing", "caf\xE9.txt", NameCoding::Bytes,
       NameCoding::Ansi},
      {"reached in OEM, beyond ASCII", "caf\x82.mp3", NameCoding::Oem,
       NameCoding::Oem},
      {"the list's names are OEM now", "\x82t\x82.mp3", NameCoding::Bytes,
       NameCoding::Oem},
      {"a name too long, not opened", "\x8A\x8B", NameCoding::Bytes,
       NameCoding::Oem},
      {"reached as UTF-8", "\xC3\xA9.mp3", NameCoding::Utf8, NameCoding::Utf8},
      {"UTF-8 taught nothing of the code page", "\x80.mp3", NameCoding::Bytes,
       NameCoding::Oem},
      {"reached in ANSI, beyond ASCII", "\xE9t\xE9.mp3", NameCoding::Ansi,
       NameCoding::Ansi},
      {"the list's names are ANSI again", "\x80.mp3", NameCoding::Bytes,
       NameCoding::Ansi},
  };
  NameShown shown(true, NameCoding::Bytes);
  expect_shown(shown, rows);
}

TEST(NameShownTest, AListWithAMarkAndAReportOfBytes) {
  const NameRow with_mark[] = {
      {"8-bit bytes that reached nothing", "caf\xE9.mp3", NameCoding::Bytes,
       NameCoding::Utf8},
  };
  NameShown utf8_list(true, NameCoding::Utf8);
  expect_shown(utf8_list, with_mark);
  // A report that takes bytes shows every name as its bytes.
  const NameRow bytes[] = {
      {"reached in OEM", "caf\x82.mp3", NameCoding::Oem, NameCoding::Bytes},
      {"reached nothing", "\xE6\x97\xA5.mp3", NameCoding::Bytes,
       NameCoding::Bytes},
  };
  NameShown to_a_file(false, NameCoding::Bytes);
  expect_shown(to_a_file, bytes);
}

TEST(NameShownTest, SettingsInUtf8BeyondDoubtShowAsUtf8) {
  EXPECT_EQ(NameShown::setting("Caf\xC3\xA9", NameCoding::Bytes),
            NameCoding::Utf8);
  EXPECT_EQ(NameShown::setting("Caf\xE9", NameCoding::Bytes),
            NameCoding::Bytes);
  EXPECT_EQ(NameShown::setting("Cafe", NameCoding::Bytes), NameCoding::Bytes);
  EXPECT_EQ(NameShown::setting("Caf\xE9", NameCoding::Utf8), NameCoding::Utf8);
}

}  // namespace
}  // namespace wyvo::testing
