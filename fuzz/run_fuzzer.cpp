// A whole run in a temporary folder built from the input: a settings file,
// a description list and a few small files, some of them named in the list.
// Afterwards every file is unchanged, or holds its old bytes followed by one
// new record, or its old bytes with their old record replaced by a new one.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "invariants.h"
#include "run/run_driver.h"
#include "support/bytes.h"

namespace {

namespace fs = std::filesystem;
using wyvo::fuzz::require;

constexpr const char* FILE_NAMES[] = {"a.mp3", "B.MP3",  "c d.mp3",
                                      "e.txt", "f.mp3x", "g.Mp3"};
constexpr const char* DIRECTORY_NAME = "dir.mp3";

void write_bytes(const char* name, const std::string& bytes) {
  require(wyvo::testing::write_file(name, bytes), "test file written");
}

bool is_record(std::string_view bytes) {
  return wyvo::fuzz::is_valid_record(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// Unchanged, or one record appended, or the old record replaced.
bool is_allowed_change(const std::string& before, const std::string& after) {
  constexpr std::size_t RECORD = wyvo::TAG_RECORD_SIZE;
  if (after == before) return true;
  if (after.size() == before.size() + RECORD &&
      after.compare(0, before.size(), before) == 0 &&
      is_record(std::string_view(after).substr(before.size()))) {
    return true;
  }
  return before.size() >= RECORD && after.size() == before.size() &&
         before.compare(before.size() - RECORD, 3, "TAG") == 0 &&
         after.compare(0, before.size() - RECORD, before, 0,
                       before.size() - RECORD) == 0 &&
         is_record(std::string_view(after).substr(after.size() - RECORD));
}

// A file that starts with a UTF-16 mark is read as other text than its
// bytes, which the checks below take it for, and one of UTF-32, or whose
// first four bytes have the zero bytes of UTF-16 or UTF-32 without a mark,
// ends the run with exit status 1, which the fuzzer would take for a
// finding: such bytes get `before` in front until they are none of these
// (twice at most: two bytes other than zero begin no such text; the
// settings' first line is never used, an empty line of the list holds no
// entry). The line reader's own tests cover those inputs.
bool read_as_bytes(const std::string& text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
      text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    return false;
  }
  if (text.size() < 4) return true;
  unsigned shape = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    shape = (shape << 1U) | (text[i] != '\0' ? 1U : 0U);
  }
  return shape != 0b1010 && shape != 0b0101 && shape != 0b1000 &&
         shape != 0b0001;
}

void keep_from_utf16_mark(std::string& text, char before) {
  while (!read_as_bytes(text)) text.insert(text.begin(), before);
}

// The folder in which every input runs, removed when the fuzzer ends.
fs::path run_folder;

void remove_run_folder() {
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path(), ignored);
  fs::remove_all(run_folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  require(std::freopen("/dev/null", "w", stdout) != nullptr,
          "stdout to /dev/null");
  std::string folder =
      (fs::temp_directory_path() / "wyvo-fuzz-XXXXXX").string();
  require(::mkdtemp(folder.data()) != nullptr, "temporary folder");
  run_folder = folder;
  std::atexit(remove_run_folder);
  fs::current_path(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    fs::remove_all(entry.path());
  }
  FuzzedDataProvider input(data, size);

  // The settings always give six lines, so the run reaches the list; the
  // settings file's own faults are the settings fuzzer's.
  std::string settings = input.ConsumeRandomLengthString(400);
  std::erase(settings, '\x1A');
  settings += "\n\n\n\n\n\n";
  keep_from_utf16_mark(settings, 'x');
  write_bytes("wyvo.cfg", settings);
  std::string list = input.ConsumeRandomLengthString(2000);
  keep_from_utf16_mark(list, '\n');
  write_bytes("descript.ion", list);

  std::map<std::string, std::string> before;
  for (const char* name : FILE_NAMES) {
    if (!input.ConsumeBool()) continue;
    std::string bytes = input.ConsumeRandomLengthString(600);
    if (input.ConsumeBool()) {  // end it with an old record
      bytes += "TAG" + input.ConsumeBytesAsString(125);
    }
    write_bytes(name, bytes);
    before[name] = bytes;
  }
  const bool make_directory = input.ConsumeBool();
  if (make_directory) fs::create_directory(DIRECTORY_NAME);

  require(wyvo::run_wyvo(wyvo::Report(stdout), wyvo::Report(stderr)) == 0,
          "a run that reads its settings ends with 0");
  std::fflush(stdout);

  std::size_t entries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    ++entries;
    std::ignore = entry;
  }
  require(entries == 2 + before.size() + (make_directory ? 1 : 0),
          "no file is created or removed");
  if (make_directory)
    require(fs::is_directory(DIRECTORY_NAME), "directory stays");
  // The reader drops every CR, so a name may be spread out by them.
  std::string list_without_crs = list;
  std::erase(list_without_crs, '\r');
  for (const auto& [name, old_bytes] : before) {
    const std::string new_bytes = wyvo::testing::read_file(name);
    require(is_allowed_change(old_bytes, new_bytes),
            "a file is unchanged or gets exactly one new record");
    if (list_without_crs.find(name) == std::string::npos) {
      require(new_bytes == old_bytes, "a file not listed is unchanged");
    }
  }
  return 0;
}
