#include "report/name_shown.h"

#include "platform/text.h"

namespace wyvo {

using platform::NameCoding;

NameCoding NameShown::name(std::string_view name, NameCoding reached_as) {
  if (!takes_characters_) return NameCoding::Bytes;
  switch (reached_as) {
    case NameCoding::Ansi:
    case NameCoding::Oem:
      // A name of ASCII alone reaches its file in any code page: it tells
      // nothing of the list's.
      if (holds_byte_over_ascii(name)) list_code_page_ = reached_as;
      return reached_as;
    case NameCoding::Utf8:
      return NameCoding::Utf8;
    case NameCoding::Bytes:
      break;
  }
  return list_coding_ == NameCoding::Utf8 || is_utf8_beyond_ascii(name)
             ? NameCoding::Utf8
             : list_code_page_;
}

NameCoding NameShown::setting(std::string_view value, NameCoding coding) {
  return is_utf8_beyond_ascii(value) ? NameCoding::Utf8 : coding;
}

}  // namespace wyvo
