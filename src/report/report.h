// The console report: every line the run prints on standard output.
#ifndef WYVO_REPORT_REPORT_H_
#define WYVO_REPORT_REPORT_H_

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/platform.h"
#include "platform/text.h"

namespace wyvo {

class Report {
 public:
  // Writes one line of characters to a console; false when it failed.
  using ConsoleWriter = bool (*)(std::span<const char16_t> text);

  // A report written to `out`, a stream as `facts` says: a terminal that a
  // person reads, a console that takes characters (Windows), which the
  // report then writes to with `console`, a terminal of bytes that reads
  // them as UTF-8.
  explicit Report(std::FILE* out = stdout, platform::StreamFacts facts = {},
                  ConsoleWriter console = platform::write_console)
      : out_(out),
        terminal_(facts.terminal),
        characters_(facts.terminal && facts.takes_characters),
        utf8_(facts.utf8),
        console_(console) {}

  // Part of a line: the tool's own text, or text that comes from the inputs,
  // written as `coding` says.
  struct Piece {
    // Implicit on purpose: a line is written as a list of its pieces.
    // cppcheck-suppress noExplicitConstructor
    Piece(std::string_view text) : text(text) {}  // NOLINT
    // cppcheck-suppress noExplicitConstructor
    Piece(const char* text) : text(text) {}  // NOLINT
    Piece(std::string_view text, platform::NameCoding coding)
        : text(text), from_inputs(true), coding(coding) {}
    std::string_view text;
    bool from_inputs = false;
    platform::NameCoding coding = platform::NameCoding::Bytes;
  };
  static Piece from_inputs(
      std::string_view text,
      platform::NameCoding coding = platform::NameCoding::Bytes) {
    return {text, coding};
  }

  // Writes the pieces as one write, and on a terminal at once. There each
  // control in text from the inputs is shown as one '?', so that a name
  // cannot move the cursor, retitle the window or hide a line: a byte 0x01
  // to 0x1F or 0x7F, a C1 control in UTF-8 (C2 80 to C2 9F), and a byte
  // 0x80 to 0x9F that is not part of well-formed UTF-8 (an 8-bit terminal
  // takes it for a C1 control); on a terminal that does not read UTF-8,
  // every byte 0x80 to 0x9F. On a console that takes characters the
  // pieces are converted first and the same controls, U+0000 to U+001F,
  // U+007F and U+0080 to U+009F, show as '?'. Elsewhere every byte is
  // written as it is.
  void print(std::initializer_list<Piece> pieces) const;

  // Whether the report goes to a console that takes characters.
  [[nodiscard]] bool takes_characters() const { return characters_; }

 private:
  void print_characters(std::initializer_list<Piece> pieces) const;

  std::FILE* out_;
  bool terminal_;
  bool characters_;
  bool utf8_;
  ConsoleWriter console_;
};

}  // namespace wyvo

#endif  // WYVO_REPORT_REPORT_H_
