/*
 * Creates an empty folder under the system's temporary directory, named after the running test and
 * process id so that parallel test processes do not share one.
 */
#pragma once
// A content folder of its own for one test, made the resource root while it lives.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/resources/Resources.h"

namespace poise_test {

class TempContent {
 public:
  TempContent() {
    // Null outside a running test, so construct this in a test or its fixture, not as a global.
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _root = std::filesystem::temp_directory_path() /
            (std::string("poise-content-") + info->test_suite_name() + "-" + info->name() + "-" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(_root);
    std::filesystem::create_directories(_root);
    platform::Resources::SetRoot(_root);
  }
  ~TempContent() {
    // Goes back to this fixed root, not to the one set before construction.
    platform::Resources::SetRoot("content");
    std::filesystem::remove_all(_root);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  void Write(const std::string& rel, const std::string& bytes) {
    std::filesystem::create_directories((_root / rel).parent_path());
    std::ofstream(_root / rel, std::ios::binary) << bytes;
  }
  const std::filesystem::path& Root() const { return _root; }

 private:
  std::filesystem::path _root;
};

}  // namespace poise_test
