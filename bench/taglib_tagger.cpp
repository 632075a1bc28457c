// A bulk tagger built on TagLib, the strongest general-purpose peer: one
// process that reads the same two files and writes only an ID3v1 tag to each
// listed MP3 file, its title taken from the description.
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Settings lines and list entries are held as strings, and each entry becomes a title that TagLib
// saves with the shared artist, album, year and comment. Text is cut by bytes before conversion,
// and since Latin-1 maps each byte to one character, 30 bytes give 30 characters.
TagLib::String latin1(const std::string& bytes, std::size_t width) {
  return TagLib::String(bytes.substr(0, width), TagLib::String::Latin1);
}

}  // namespace

int main() {
  std::ifstream settings_file("wyvo.cfg", std::ios::binary);
  std::vector<std::string> settings;
  for (std::string line;
       settings.size() < 6 && std::getline(settings_file, line);) {
    settings.push_back(line);
  }
  if (settings.size() < 6) return 1;

  std::ifstream list("descript.ion", std::ios::binary);
  unsigned count = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty()) continue;
    std::string name;
    std::string description;
    if (line[0] == '"') {
      const std::size_t quote = line.find('"', 1);
      if (quote == std::string::npos) continue;
      name = line.substr(1, quote - 1);
      // The min keeps substr from throwing when the closing quote is the line's last byte; the
      // description is then empty.
      description = line.substr(std::min(quote + 2, line.size()));
    } else {
      const std::size_t blank = line.find(' ');
      if (blank == std::string::npos) continue;
      name = line.substr(0, blank);
      description = line.substr(blank + 1);
    }
    std::printf("%s\n", name.c_str());
    // Counted before the file is opened, so an invalid file still adds to the total.
    ++count;
    TagLib::MPEG::File file(name.c_str(), false);
    if (!file.isValid()) continue;
    // Passing true creates the tag when there is none; the file object owns it.
    TagLib::ID3v1::Tag* tag = file.ID3v1Tag(true);
    tag->setTitle(latin1(description, 30));
    tag->setArtist(latin1(settings[2], 30));
    tag->setAlbum(latin1(settings[3], 30));
    tag->setYear(static_cast<unsigned>(std::atoi(settings[4].c_str())));
    tag->setComment(latin1(settings[5], 30));
    // Saves just the ID3v1 tag, strips no other tag and copies nothing between tag types.
    file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone,
              TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
  }
  std::printf("\nTotal %u files. End Of Mission...\n", count);
  return 0;
}
