// How the report shows text of the inputs on a console that takes
// characters (Windows), where each piece must be converted from the coding
// it was written in. A listed name shows in the reading that reached its
// file; the list's code page is learnt from the names beyond ASCII that
// reached their files, and a name that reached none (not there, no MP3
// name, too long) shows in it, or in UTF-8 where it is UTF-8 beyond doubt.
// A report that takes bytes shows every byte as it is (Bytes).
#ifndef WYVO_REPORT_NAME_SHOWN_H_
#define WYVO_REPORT_NAME_SHOWN_H_

#include <string_view>

#include "platform/platform.h"

namespace wyvo {

class NameShown {
 public:
  // For a report that `takes_characters`, of a list whose names are written
  // as `list_coding` says (Utf8 after a byte order mark, else Bytes).
  NameShown(bool takes_characters, platform::NameCoding list_coding)
      : takes_characters_(takes_characters), list_coding_(list_coding) {}

  // How the listed name `name` shows, `reached_as` the reading that reached
  // its file (Bytes for none, and for a name not opened).
  [[nodiscard]] platform::NameCoding name(std::string_view name,
                                          platform::NameCoding reached_as);

  // How a settings value written as `coding` says shows: in UTF-8 where it
  // is UTF-8 beyond doubt, also without a byte order mark.
  [[nodiscard]] static platform::NameCoding setting(
      std::string_view value, platform::NameCoding coding);

 private:
  bool takes_characters_;
  platform::NameCoding list_coding_;
  // The code page that reached the list's files so far: a list of OEM
  // names is shown in OEM.
  platform::NameCoding list_code_page_ = platform::NameCoding::Ansi;
};

}  // namespace wyvo

#endif  // WYVO_REPORT_NAME_SHOWN_H_
