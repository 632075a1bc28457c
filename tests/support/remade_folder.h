// What another user who owns the folders on a link's way can do while the
// tool walks it: move a folder out, remove the folder it was in, and make
// folders elsewhere until one gets the removed folder's inode number. Used
// by the fault library's WYVO_REMAKE_AT_UP and by the tests' mover, so that
// both make the same race.
#ifndef WYVO_TESTS_SUPPORT_REMADE_FOLDER_H_
#define WYVO_TESTS_SUPPORT_REMADE_FOLDER_H_

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <tuple>

namespace wyvo::testing {

// How many folders the remaker makes at most before it gives up on the
// number.
inline constexpr int REMAKE_TRIES = 64;

// Moves `folder` (a path; its parent is removed, with a y.mp3 in it) into a folder made under
// `outside` (names beginning with `prefix`) that has the parent's inode number, if one of REMAKE_TRIES new
// folders gets it, else into the last one made, and puts a file y.mp3 of
// `y_bytes` beside it there. Returns the folder it went to ("" when a step
// failed).
inline std::string remake_parent_outside(const std::string& folder,
                                         const std::string& outside,
                                         const std::string& y_bytes,
                                         const std::string& prefix = "") {
  const std::string parent = folder.substr(0, folder.rfind('/'));
  const std::string base = folder.substr(folder.rfind('/') + 1);
  struct stat was {};
  if (::stat(parent.c_str(), &was) != 0) return "";
  const std::string moved = outside + "/" + prefix + "moved";
  // The parent's own y.mp3 goes with it.
  std::ignore = ::unlink((parent + "/y.mp3").c_str());
  if (::rename(folder.c_str(), moved.c_str()) != 0 ||
      ::rmdir(parent.c_str()) != 0) {
    return "";
  }
  std::string made;
  for (int i = 0; i < REMAKE_TRIES; ++i) {
    made = outside + "/" + prefix + "remade" + std::to_string(i);
    struct stat now {};
    if (::mkdir(made.c_str(), 0755) != 0 || ::stat(made.c_str(), &now) != 0) {
      return "";
    }
    if (now.st_ino == was.st_ino && now.st_dev == was.st_dev) break;
  }
  if (::rename(moved.c_str(), (made + "/" + base).c_str()) != 0) return "";
  std::FILE* y = std::fopen((made + "/y.mp3").c_str(), "wb");
  if (y == nullptr) return "";
  std::fwrite(y_bytes.data(), 1, y_bytes.size(), y);
  std::fclose(y);
  return made;
}

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_REMADE_FOLDER_H_
