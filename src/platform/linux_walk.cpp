// The Linux seam's link walk and its rule.
#include "platform/linux_walk.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/path_rest.h"
#include "platform/text.h"

namespace wyvo::platform {
namespace {

// A step of a walk is held, not opened: nothing of it is read or written.
constexpr int HOLD_FLAGS = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// As the system: a path that meets more links than this is a loop.
constexpr int MAX_LINKS = 40;
// However the links are written, a walk takes no more steps than this.
constexpr int MAX_COMPONENTS = 1024;
// A walk that stays beneath its start holds this many folders above the
// one it is in at most; a way deeper than that is not there for it.
constexpr int MAX_HELD_DEPTH = 256;
// ST_NOSYMFOLLOW in statfs's f_flags (Linux 5.10): the mount follows no
// symbolic links, and neither does the tool.
constexpr unsigned long NO_LINK_FOLLOWING = 0x2000;

// A name that ends in ".mp3", any case: the kind of file a link to an MP3
// name must reach (not ".mp3rc").
bool ends_in_mp3(std::string_view name) {
  return name.size() >= MP3_EXTENSION.size() &&
         holds_mp3_extension_at(name, name.size() - MP3_EXTENSION.size());
}

// Where a walk has led: the entry `name` of `folder`, itself held, and its
// status; and the owners of the links met on the way. A walk that stays
// beneath its start takes no absolute link text and no ".." above the folder
// it started in; `depth` counts the folders it has gone down since, and
// `way_down` holds which folder it held at each depth, so that a ".." is
// taken only when it leads back to that folder: one renamed meanwhile has
// another parent now, which may lie anywhere. Every folder above the one it
// is in stays held in `held` while the walk goes on, so that none of them
// can be removed and its identity given to a folder made elsewhere.
struct Walk {
  File folder;
  Component name;
  File entry;
  Status status{};
  // One slot more than the bound: a bound taken one too far shows as a 41st
  // link followed, not as a write past the owners.
  std::array<uid_t, MAX_LINKS + 1> link_owners{};
  int links = 0;
  bool stays_beneath = false;
  int depth = 0;
  // The folders above the walk's, by depth: the start folder at 0, asked
  // for its identity only when a ".." leads back to it.
  std::array<FileIdentity, MAX_HELD_DEPTH + 1> way_down{};
  std::array<File, MAX_HELD_DEPTH> held{};
};

// The identity of the folder the walks start in (the current folder),
// asked once for all the walks in it: the current folder is the process's
// own and stays the same folder until it is changed (forget_start_folder).
struct StartFolder {
  bool known = false;
  FileIdentity identity;
};
StartFolder start_folder;

// Whether the folder that a ".." reached, whose status is `status`, is the one
// the walk held at the depth it now has. Above the start folder nothing is
// the walk's, whatever the caller checked before.
int check_way_up(Walk& walk, const Status& status) {
  if (walk.depth < 0) return EACCES;
  const auto depth = static_cast<std::size_t>(walk.depth);
  if (depth == 0 && !start_folder.known) {
    Status start{};
    if (const int error = status_of(walk.held[0], start)) return error;
    start_folder = {true, identity_of(start)};
  }
  if (depth == 0) walk.way_down[0] = start_folder.identity;
  // Not the folder the walk came down from: not there for this walk.
  return walk.way_down[depth] == identity_of(status) ? 0 : ENOENT;
}

// Takes the folder `reached`, whose status is `status`, as the walk's: one
// level down (the folder it leaves stays held) or, after a check, one up
// (the held folder it returns to is let go, `reached` being the same).
int take_folder(Walk& walk, File reached, const Status& status, bool up) {
  if (!walk.stays_beneath) {
    walk.folder = std::move(reached);
    return 0;
  }
  if (up) {
    --walk.depth;
    if (const int error = check_way_up(walk, status)) return error;
    walk.held[static_cast<std::size_t>(walk.depth)] = File();
  } else {
    // Deeper than the walk holds folders: not there for this walk.
    if (walk.depth == MAX_HELD_DEPTH) return ENOENT;
    walk.held[static_cast<std::size_t>(walk.depth)] = std::move(walk.folder);
    ++walk.depth;
    walk.way_down[static_cast<std::size_t>(walk.depth)] = identity_of(status);
  }
  walk.folder = std::move(reached);
  return 0;
}

// Whether the text of the held link may be followed at all: not on a mount
// that follows no links (an administrator's way to neutralise them on shared
// media), and not on procfs, whose links stand for objects, not for texts.
bool link_text_may_be_followed(const File& link) {
  struct statfs file_system {};
  return ::fstatfs(fd_of(link), &file_system) == 0 &&
         (file_system.f_flags & NO_LINK_FOLLOWING) == 0 &&
         file_system.f_type != PROC_SUPER_MAGIC;
}

// The link rule, for a walk that met links. The owner of a link says who
// wrote its text, not who put it before this run (whoever unpacked an
// archive or mounted a disk owns its links), so a link must also lead to a
// file of the kind its name promises, as `end` says. And every link met must
// belong to root or to the owner of that file.
bool follows_link_rule(const Walk& walk, const LinkEnd& end) {
  if (!S_ISREG(walk.status.st_mode)) return false;
  const bool promised =
      end.kind == LinkEnd::Kind::InputName
          ? same_but_for_case(walk.name.view(), end.input_name)
          : ends_in_mp3(walk.name.view());
  return promised &&
         links_owned_by_root_or_file_owner(
             std::span<const uid_t>(walk.link_owners.data(),
                                    static_cast<std::size_t>(walk.links)),
             walk.status.st_uid);
}

// Takes in the held link `link`: its owner, and its text in front of `rest`.
int take_link(const File& link, const Status& status, PathRest& rest,
              Walk& walk) {
  if (walk.links == MAX_LINKS) return ELOOP;
  if (!link_text_may_be_followed(link)) return EACCES;
  walk.link_owners[static_cast<std::size_t>(walk.links++)] = status.st_uid;
  std::array<char, PATH_MAX> text{};
  const ssize_t length =
      ::readlinkat(fd_of(link), "", text.data(), text.size());
  if (length < 0) return errno;
  if (length == 0) return ENOENT;
  if (length == static_cast<ssize_t>(text.size())) return ENAMETOOLONG;
  if (text[0] == '/' && walk.stays_beneath) return EACCES;
  if (text[0] == '/') {
    Opening root = open_at(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root.error != 0) return root.error;
    walk.folder = std::move(root.file);
  }
  return rest.put_in_front({text.data(), static_cast<std::size_t>(length)});
}

// Follows the name `name` of the current folder one component at a time,
// holding every step, so that a link's owner and text, and what it leads
// to, come from the same entries whatever is renamed meanwhile. Returns 0
// once `walk` holds the entry reached, else the error.
int walk_to(const char* name, Walk& walk) {
  Opening start = open_at(AT_FDCWD, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (start.error != 0) return start.error;
  walk.folder = std::move(start.file);
  PathRest rest;
  if (const int error = rest.put_in_front(name)) return error;
  Component component;
  for (int steps = 0; !rest.done();) {
    if (const int error = rest.take(component)) return error;
    const bool last = rest.done();
    // An empty last component (a text that ends in '/') is the folder
    // itself, which must then be all that is reached.
    if (component.size == 0 && last) component.assign(".");
    if (component.size == 0 || (component.view() == "." && !last)) continue;
    if (++steps > MAX_COMPONENTS) return ELOOP;
    const bool up = component.view() == "..";
    if (up && walk.stays_beneath && walk.depth == 0) return EACCES;

    Opening entry =
        open_at(fd_of(walk.folder), component.bytes.data(), HOLD_FLAGS);
    Status status{};
    if (entry.error != 0) return entry.error;
    if (const int error = status_of(entry.file, status)) return error;
    if (S_ISLNK(status.st_mode)) {
      if (const int error = take_link(entry.file, status, rest, walk)) {
        return error;
      }
    } else if (last) {
      walk.name = component;
      walk.entry = std::move(entry.file);
      walk.status = status;
    } else if (S_ISDIR(status.st_mode)) {
      if (const int error =
              take_folder(walk, std::move(entry.file), status, up)) {
        return error;
      }
    } else {
      return ENOTDIR;
    }
  }
  return 0;
}

Attempt refused() {
  Attempt attempt;
  attempt.error = EACCES;
  attempt.refused = true;
  return attempt;
}

}  // namespace

Attempt open_following_links(const char* name, int flags, const LinkEnd& end) {
  Attempt attempt;
  Opening direct = open_at(AT_FDCWD, name, flags);
  if (direct.error == 0) {
    attempt.error = status_of(direct.file, attempt.status);
    if (attempt.error == 0) attempt.file = std::move(direct.file);
    return attempt;
  }
  if (direct.error != ELOOP) {
    attempt.error = direct.error;
    return attempt;
  }

  Walk walk;
  walk.stays_beneath = end.stays_beneath;
  if (const int error = walk_to(name, walk)) {
    if (error == EACCES) return refused();
    attempt.error = error;
    return attempt;
  }
  if (walk.links == 0 || !follows_link_rule(walk, end)) return refused();
  Opening file = open_at(fd_of(walk.folder), walk.name.bytes.data(), flags);
  // Renamed to a link meanwhile: not the file that was checked.
  if (file.error == ELOOP) return refused();
  if (file.error != 0) {
    attempt.error = file.error;
    return attempt;
  }
  attempt.error = status_of(file.file, attempt.status);
  if (attempt.error != 0) return attempt;
  if (identity_of(attempt.status) != identity_of(walk.status)) return refused();
  attempt.file = std::move(file.file);
  return attempt;
}

void forget_start_folder() { start_folder.known = false; }

}  // namespace wyvo::platform
