#include "platform/path_rest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wyvo::testing {
namespace {

struct RestRow {
  const char* name;
  std::vector<std::string> texts;       // put in front in turn, the first first
  std::vector<std::string> components;  // taken to the end, when any
  int put_error = 0;                    // of the last put
  int take_error = 0;                   // of the first take
};

// The path a walk has still to take: an empty component stands between two
// slashes and after a final one; a link's text goes in front of what is
// left; PATH_MAX bytes fit, a component of NAME_MAX + 1 bytes does not.
TEST(PathRestTest, ComponentsAndBounds) {
  const std::string name_max(NAME_MAX, 'n');
  const RestRow rows[] = {
      {"one name", {"x.mp3"}, {"x.mp3"}},
      {"a//b", {"a//b"}, {"a", "", "b"}},
      {"a trailing slash", {"a/"}, {"a", ""}},
      {"a text in front of the rest", {"x/y", "l1/l2"}, {"l1", "l2", "x", "y"}},
      {"exactly PATH_MAX bytes", {std::string(PATH_MAX, 'a')}, {}, 0},
      {"one byte past PATH_MAX",
       {std::string(PATH_MAX + 1, 'a')},
       {},
       ENAMETOOLONG},
      {"PATH_MAX with the joint", {"b", std::string(PATH_MAX - 2, 'a')}, {}, 0},
      {"one past PATH_MAX with the joint",
       {"b", std::string(PATH_MAX - 1, 'a')},
       {},
       ENAMETOOLONG},
      {"a component of NAME_MAX bytes", {name_max + "/x"}, {name_max, "x"}},
      {"a component of NAME_MAX + 1 bytes",
       {name_max + "n/x"},
       {},
       0,
       ENAMETOOLONG},
  };
  for (const RestRow& row : rows) {
    SCOPED_TRACE(row.name);
    platform::PathRest rest;
    int error = 0;
    for (const std::string& text : row.texts) {
      error = rest.put_in_front(text);
      if (error != 0) break;
    }
    EXPECT_EQ(error, row.put_error);
    if (row.components.empty()) {
      if (row.take_error != 0) {
        platform::Component component;
        EXPECT_EQ(rest.take(component), row.take_error);
      }
      continue;
    }
    std::vector<std::string> taken;
    platform::Component component;
    while (!rest.done()) {
      ASSERT_EQ(rest.take(component), 0);
      taken.emplace_back(component.view());
    }
    EXPECT_EQ(taken, row.components);
  }
}

// A link may be followed when root or the owner of the file it leads to
// owns it: as plain values, so that no test needs root to make links of
// other owners.
TEST(PathRestTest, EveryLinkBelongsToRootOrTheFilesOwner) {
  const struct {
    const char* name;
    std::vector<uid_t> link_owners;
    uid_t file_owner;
    bool follows;
  } rows[] = {
      {"no link", {}, 1000, true},
      {"the file's owner's link", {1000}, 1000, true},
      {"root's link to another's file", {0}, 1000, true},
      {"root's file, root's links", {0, 0}, 0, true},
      {"another user's link", {1001}, 1000, false},
      {"another user's link to root's file", {1000}, 0, false},
      {"one link of another among the owner's",
       {1000, 1001, 1000},
       1000,
       false},
      {"the owner's and root's links", {1000, 0, 1000}, 1000, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::links_owned_by_root_or_file_owner(row.link_owners,
                                                          row.file_owner),
              row.follows)
        << row.name;
  }
}

}  // namespace
}  // namespace wyvo::testing
