#include "input/description_list.h"

#include <algorithm>
#include <iterator>

#include "platform/text.h"

namespace wyvo {
namespace {

struct SplitLine {
  std::string_view name;
  std::string_view description;
};

// Unquoted form: the first blank separates the name from the description.
// A line without a blank is all name.
SplitLine split_unquoted(std::string_view content) {
  const std::size_t blank = content.find(' ');
  if (blank == std::string_view::npos) return {content, {}};
  return {before(content, blank), from(content, blank + 1)};
}

// Quoted form: the name runs to the first closing quote, and the one byte
// after that quote, whatever it is, separates. A line without a closing quote
// is all name.
SplitLine split_quoted(std::string_view content) {
  const std::string_view rest = from(content, 1);
  const std::size_t quote = rest.find('"');
  if (quote == std::string_view::npos) return {rest, {}};
  const std::size_t description_start = std::min(quote + 2, rest.size());
  return {before(rest, quote), from(rest, description_start)};
}

// Since 4DOS a description ends at its first byte 0x04: what follows is
// another program's data. Total Commander puts its mark there, 0xC2 (C3 82
// once the list is UTF-8), after a multi-line description, written as one
// line with its line breaks as the two bytes "\n": the title is its first
// line. Without the mark "\n" is two bytes like any others.
constexpr char OTHER_PROGRAMS_DATA = '\x04';
constexpr std::string_view MULTI_LINE_MARKS[] = {"\xC2", "\xC3\x82"};
constexpr std::string_view LINE_BREAK = "\\n";

std::string_view description_text(std::string_view description) {
  const std::size_t end = description.find(OTHER_PROGRAMS_DATA);
  if (end == std::string_view::npos) return description;
  const std::string_view text = before(description, end);
  const std::string_view data = from(description, end + 1);
  const bool multi_line = std::any_of(
      std::begin(MULTI_LINE_MARKS), std::end(MULTI_LINE_MARKS),
      [&](std::string_view mark) { return data.starts_with(mark); });
  if (!multi_line) return text;
  return before(text, std::min(text.find(LINE_BREAK), text.size()));
}

}  // namespace

Title fit_title(std::string_view description) {
  Title title{};
  std::copy(blank_field.begin(), blank_field.end(), title.begin());
  fit_text(description, std::span<char>(title.data(), FIELD_WIDTH));
  title[FIELD_WIDTH] = '\0';
  return title;
}

ParsedLine parse_description_entry(std::string_view content,
                                   TagFields& fields) {
  if (content.empty()) return std::monostate{};

  const SplitLine split =
      content.front() == '"' ? split_quoted(content) : split_unquoted(content);
  if (split.name.size() >= NAME_CAPACITY) return NameTooLong{split.name};

  DescriptionEntry entry;
  std::copy(split.name.begin(), split.name.end(), entry.file_name.begin());
  entry.file_name[split.name.size()] = '\0';
  entry.title = fit_title(description_text(split.description));
  std::copy_n(entry.title.begin(), FIELD_WIDTH, fields.title.begin());
  return entry;
}

}  // namespace wyvo
