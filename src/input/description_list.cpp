#include "input/description_list.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/text.h"

namespace wyvo {
namespace {

struct SplitLine {
  std::string_view name;
  std::string_view description;
  bool separated = false;  // the line holds the byte that ends its name
};

// Unquoted form: the first blank separates the name from the description.
// A line without a blank is all name.
SplitLine split_unquoted(std::string_view content) {
  const std::size_t blank = content.find(' ');
  if (blank == std::string_view::npos) return {content, {}, false};
  return {before(content, blank), from(content, blank + 1), true};
}

// Quoted form: the name runs to the first closing quote, and the one byte
// after that quote, whatever it is, separates. A line without a closing quote
// is all name.
SplitLine split_quoted(std::string_view content) {
  const std::string_view rest = from(content, 1);
  const std::size_t quote = rest.find('"');
  if (quote == std::string_view::npos) return {rest, {}, false};
  const std::size_t description_start = std::min(quote + 2, rest.size());
  return {before(rest, quote), from(rest, description_start), true};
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

SplitLine split_line(std::string_view content) {
  return content.front() == '"' ? split_quoted(content)
                                : split_unquoted(content);
}

}  // namespace

Title fit_title(std::string_view description) {
  Title title{};
  std::copy(BLANK_FIELD.begin(), BLANK_FIELD.end(), title.begin());
  fit_text(description, std::span<char>(title.data(), FIELD_WIDTH));
  title[FIELD_WIDTH] = '\0';
  return title;
}

ParsedLine parse_description_entry(std::string_view content,
                                   TagFields& fields) {
  if (content.empty()) return std::monostate{};

  const SplitLine split = split_line(content);
  if (split.name.size() >= NAME_CAPACITY) return NameTooLong{split.name};

  DescriptionEntry entry;
  std::copy(split.name.begin(), split.name.end(), entry.file_name.begin());
  entry.file_name[split.name.size()] = '\0';
  entry.title = fit_title(description_text(split.description));
  std::copy_n(entry.title.begin(), FIELD_WIDTH, fields.title.begin());
  return entry;
}

ParsedLine parse_listed_line(TextInput& list,
                             std::span<const char, LINE_CAPACITY> line,
                             TagFields& fields) {
  const std::string_view content = line_content(line);
  if (!list.piece_began_line() || !list.line_goes_on() || content.empty()) {
    return parse_description_entry(content, fields);
  }
  // Only a piece that holds its whole name, and where its description
  // begins, has a description to look along: the name stays the one the
  // piece holds whatever follows.
  const SplitLine split = split_line(content);
  if (!split.separated || split.name.size() >= NAME_CAPACITY) {
    return parse_description_entry(content, fields);
  }
  const bool mark_in_piece =
      split.description.find(OTHER_PROGRAMS_DATA) != std::string_view::npos;
  const TextInput::DataMark mark =
      list.find_data_mark(LINE_CAPACITY - 1, mark_in_piece);
  if (!mark.found) return parse_description_entry(content, fields);
  // The piece, then its 0x04 when that lay beyond it, then what followed.
  std::array<char, LINE_CAPACITY + 3> joined{};
  std::size_t size = content.size();
  std::copy(content.begin(), content.end(), joined.begin());
  if (!mark_in_piece) joined[size++] = OTHER_PROGRAMS_DATA;
  for (std::size_t i = 0; i < mark.after_size; ++i) {
    joined[size++] = mark.after[i];
  }
  return parse_description_entry({joined.data(), size}, fields);
}

}  // namespace wyvo
