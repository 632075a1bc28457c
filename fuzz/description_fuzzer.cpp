// Arbitrary bytes as the content of one description line.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "input/description_list.h"
#include "invariants.h"

namespace {

using wyvo::fuzz::require;

// What a title may be for `description`: its first 30 bytes, then blanks;
// or a shorter front that ends where another program's data or a
// multi-line description's line break begins, or, for a description over 30
// bytes, before a UTF-8 lead byte (a character of at most four bytes that
// would be cut), then blanks.
bool is_title_of(std::string_view title, std::string_view description) {
  std::size_t kept = 0;
  while (kept < wyvo::FIELD_WIDTH && kept < description.size() &&
         title[kept] == description[kept]) {
    ++kept;
  }
  for (std::size_t i = kept; i < wyvo::FIELD_WIDTH; ++i) {
    if (title[i] != ' ') return false;
  }
  if (kept == std::min(description.size(), wyvo::FIELD_WIDTH)) return true;
  // The title's blanks begin where the description has no blank: where
  // another program's data begins (0x04), at a "\n" before it, or before a
  // character that would be cut.
  const std::string_view rest = description.substr(kept);
  if (rest.front() == '\x04') return true;
  if (rest.starts_with("\\n") && rest.find('\x04') != std::string_view::npos)
    return true;
  const auto lead = static_cast<unsigned char>(description[kept]);
  return description.size() > wyvo::FIELD_WIDTH &&
         kept + 3 >= wyvo::FIELD_WIDTH && lead >= 0xC2 && lead <= 0xF4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // A line's content never holds CR, LF, NUL or 0x1A and is at most 254 bytes.
  std::string content;
  for (std::size_t i = 0; i < size && content.size() < 254; ++i) {
    const char byte = static_cast<char>(data[i]);
    if (std::strchr("\r\n\x1A", byte) == nullptr && byte != '\0')
      content += byte;
  }

  wyvo::TagFields fields;
  fields.title.fill('o');
  const wyvo::TextField old_title = fields.title;
  const wyvo::ParsedLine parsed =
      wyvo::parse_description_entry(content, fields);

  const bool quoted = !content.empty() && content[0] == '"';
  const std::string_view line(content);
  if (const auto* entry = std::get_if<wyvo::DescriptionEntry>(&parsed)) {
    const std::string_view name(entry->name());
    require(name.size() < wyvo::NAME_CAPACITY, "a name of at most 127 bytes");
    std::string_view description;
    if (quoted) {
      require(line.substr(1, name.size()) == name,
              "quoted name after the quote");
      require(name.find('"') == std::string_view::npos,
              "no quote in a quoted name");
      const std::size_t after = 1 + name.size();
      require(after == line.size() || line[after] == '"',
              "name ends at a quote");
      if (after < line.size())
        description = line.substr(std::min(after + 2, line.size()));
    } else {
      require(line.substr(0, name.size()) == name, "name at the line's start");
      require(name.find(' ') == std::string_view::npos,
              "no blank in a plain name");
      const std::size_t after = name.size();
      require(after == line.size() || line[after] == ' ',
              "name ends at a blank");
      if (after < line.size()) description = line.substr(after + 1);
    }
    const std::string_view title(entry->title.data(), wyvo::FIELD_WIDTH);
    require(entry->title[wyvo::FIELD_WIDTH] == '\0', "title is NUL-terminated");
    require(is_title_of(title, description),
            "title taken from the description");
    require(std::equal(title.begin(), title.end(), fields.title.begin()),
            "the fields get the entry's title");
    wyvo::fuzz::check_fields(fields);
    wyvo::fuzz::check_record(fields);
    return 0;
  }
  require(fields.title == old_title, "no entry leaves the title");
  if (const auto* too_long = std::get_if<wyvo::NameTooLong>(&parsed)) {
    require(too_long->file_name.size() >= wyvo::NAME_CAPACITY,
            "too long is too long");
    require(too_long->file_name.data() >= line.data() &&
                too_long->file_name.data() + too_long->file_name.size() <=
                    line.data() + line.size(),
            "the long name lies in the line");
  } else {
    require(content.empty(), "only an empty line holds no entry");
  }
  return 0;
}
