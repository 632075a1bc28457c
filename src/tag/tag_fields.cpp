#include "tag/tag_fields.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/text.h"

namespace wyvo {
namespace {

// The length of the character at the front of `text` in the system's code
// page for names: two bytes after a lead byte of a double-byte code page.
std::size_t code_page_length(std::string_view text) {
  return text.size() > 1 && platform::is_lead_byte(text.front()) ? 2 : 1;
}

// How many bytes of `text` fit `width` without cutting a character that
// `length_of` measures.
template <typename Length>
std::size_t whole_characters(std::string_view text, std::size_t width,
                             Length length_of) {
  std::size_t kept = 0;
  while (kept < width) {
    const std::size_t length = length_of(from(text, kept));
    if (length == 0 || kept + length > width) break;
    kept += length;
  }
  return kept;
}

// `text` without the front of a UTF-8 character at its very end, which a
// line's piece of 254 bytes cut off: a lead byte and fewer continuation
// bytes than it announces.
std::string_view without_cut_off_character(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (byte >= 0x80 && byte <= 0xBF) continue;  // a continuation byte
    if (byte >= 0xC2 && byte <= 0xF4) {          // a lead byte
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      if (length > back) return {text.data(), text.size() - back};
    }
    break;
  }
  return text;
}

}  // namespace

void fit_text(std::string_view text, std::span<char> field) {
  std::size_t kept = std::min(text.size(), field.size());
  if (kept < text.size()) {
    if (is_utf8_beyond_ascii(without_cut_off_character(text))) {
      kept = whole_characters(text, field.size(), utf8_sequence_length);
    } else if (platform::has_lead_bytes()) {
      kept = whole_characters(text, field.size(), code_page_length);
    }
  }
  std::copy_n(text.begin(), kept, field.begin());
}

}  // namespace wyvo
