// The console report: every line the run prints on standard output.
#ifndef WYVO_RUN_REPORT_H_
#define WYVO_RUN_REPORT_H_

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace wyvo {

class Report {
 public:
  // A report written to `out`; `terminal` says that a person reads it there.
  explicit Report(std::FILE* out = stdout, bool terminal = false)
      : out_(out), terminal_(terminal) {}

  // Part of a line: the tool's own text, or text that comes from the inputs.
  struct Piece {
    // Implicit on purpose: a line is written as a list of its pieces.
    // cppcheck-suppress noExplicitConstructor
    Piece(std::string_view text) : text(text) {}  // NOLINT
    // cppcheck-suppress noExplicitConstructor
    Piece(const char* text) : text(text) {}  // NOLINT
    Piece(std::string_view text, bool from_inputs)
        : text(text), from_inputs(from_inputs) {}
    std::string_view text;
    bool from_inputs = false;
  };
  static Piece from_inputs(std::string_view text) { return {text, true}; }

  // Writes the pieces as one write. On a terminal each control in text from
  // the inputs (a byte 0x01 to 0x1F or 0x7F, or a C1 control in UTF-8, C2 80
  // to C2 9F) is shown as one '?', so that a name cannot move the cursor or
  // hide a line; elsewhere every byte is written as it is.
  void print(std::initializer_list<Piece> pieces) const;

 private:
  std::FILE* out_;
  bool terminal_;
};

}  // namespace wyvo

#endif  // WYVO_RUN_REPORT_H_
