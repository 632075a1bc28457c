// A fresh temporary folder as the current directory for each test, removed
// afterwards: for unit tests that touch files.
#ifndef WYVO_TESTS_SUPPORT_TEMP_FOLDER_H_
#define WYVO_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace wyvo::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() /
          ("wyvo-unit-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) folder_ = candidate;
    }
    ASSERT_FALSE(folder_.empty()) << "no temporary folder";
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

}  // namespace wyvo::testing

#endif  // WYVO_TESTS_SUPPORT_TEMP_FOLDER_H_
