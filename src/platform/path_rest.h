// The path a link walk has still to take, and its parts: the rules of a
// POSIX path (components separated by '/', at most NAME_MAX bytes each, at
// most PATH_MAX bytes in all), and whose links the walk may follow, kept
// apart from the calls that walk it so that they can be tested alone.
#ifndef WYVO_PLATFORM_PATH_REST_H_
#define WYVO_PLATFORM_PATH_REST_H_

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace wyvo::platform {

// One component of a path: at most NAME_MAX bytes and a NUL.
struct Component {
  std::array<char, NAME_MAX + 1> bytes{};
  std::size_t size = 0;

  [[nodiscard]] std::string_view view() const { return {bytes.data(), size}; }
  void assign(std::string_view text) {
    std::memcpy(bytes.data(), text.data(), text.size());
    size = text.size();
    bytes[size] = '\0';
  }
};

// What a walk has still to take: components separated by '/', in one
// buffer of PATH_MAX bytes (ENAMETOOLONG past it). A link's text goes in
// front of what is left.
class PathRest {
 public:
  [[nodiscard]] bool done() const { return done_; }

  [[nodiscard]] int put_in_front(std::string_view text) {
    const std::size_t left = done_ ? 0 : end_ - begin_;
    const std::size_t joint = done_ ? 0 : 1;
    if (text.size() + joint + left > bytes_.size()) return ENAMETOOLONG;
    std::memmove(bytes_.data() + text.size() + joint, bytes_.data() + begin_,
                 left);
    std::memcpy(bytes_.data(), text.data(), text.size());
    if (joint != 0) bytes_[text.size()] = '/';
    begin_ = 0;
    end_ = text.size() + joint + left;
    done_ = false;
    return 0;
  }

  // Takes the next component; afterwards done() says it was the last. An
  // empty one stands between two slashes, or after a final one.
  [[nodiscard]] int take(Component& component) {
    const std::string_view rest(bytes_.data() + begin_, end_ - begin_);
    const std::size_t slash = rest.find('/');
    const std::size_t size =
        slash == std::string_view::npos ? rest.size() : slash;
    if (size > NAME_MAX) return ENAMETOOLONG;
    component.assign({rest.data(), size});
    done_ = slash == std::string_view::npos;
    begin_ += done_ ? size : size + 1;
    return 0;
  }

 private:
  std::array<char, PATH_MAX> bytes_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool done_ = true;
};

// The link rule's owners: every link met on the way belongs to root or to
// the owner of the file the walk reached (`file_owner`). The owner of a link
// says who wrote its text, not who put it there.
[[nodiscard]] inline bool links_owned_by_root_or_file_owner(
    std::span<const uid_t> link_owners, uid_t file_owner) {
  return std::all_of(link_owners.begin(), link_owners.end(), [&](uid_t owner) {
    return owner == 0 || owner == file_owner;
  });
}

}  // namespace wyvo::platform

#endif  // WYVO_PLATFORM_PATH_REST_H_
