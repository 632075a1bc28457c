// The tool's one letter-case rule: A to Z fold to a to z, and no other byte
// is folded, whatever the coding of the text.
#ifndef WYVO_PLATFORM_ASCII_H_
#define WYVO_PLATFORM_ASCII_H_

#include <string_view>

namespace wyvo {

[[nodiscard]] constexpr char fold_ascii(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a')
                                    : byte;
}

// Whether `a` and `b` are the same bytes but for ASCII letter case.
[[nodiscard]] constexpr bool same_but_for_case(std::string_view a,
                                               std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  }
  return true;
}

}  // namespace wyvo

#endif  // WYVO_PLATFORM_ASCII_H_
