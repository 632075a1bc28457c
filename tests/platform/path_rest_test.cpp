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

}  // namespace
}  // namespace wyvo::testing
