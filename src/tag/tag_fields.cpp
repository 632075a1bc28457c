#include "tag/tag_fields.h"

#include <algorithm>

#include "platform/platform.h"
#include "report/report.h"

namespace wyvo {
namespace {

// The bytes of `text` from `start` on; `start` is at most its size. Unlike
// substr this cannot throw: the tool is built without exceptions.
std::string_view from(std::string_view text, std::size_t start) {
  return {text.data() + start, text.size() - start};
}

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
    if (kept + length > width) break;
    kept += length;
  }
  return kept;
}

}  // namespace

void fit_text(std::string_view text, std::span<char> field) {
  std::size_t kept = std::min(text.size(), field.size());
  if (kept < text.size()) {
    if (is_utf8_beyond_ascii(text)) {
      kept = whole_characters(text, field.size(), utf8_sequence_length);
    } else if (platform::has_lead_bytes()) {
      kept = whole_characters(text, field.size(), code_page_length);
    }
  }
  std::copy_n(text.begin(), kept, field.begin());
}

}  // namespace wyvo
