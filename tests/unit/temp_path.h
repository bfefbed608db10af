// Temporary files and directories that no other test process uses, now or
// earlier, so that `ctest -j` can run the tests of one binary side by side.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vrinst::testing {

/// A fresh path in the test temporary directory, unique to this process and
/// call; `stem` keeps it recognisable, `extension` (with its dot) ends it.
/// Process ids come round again: a test writes such a file before reading it.
inline std::string UniqueTempPath(const std::string& stem, const std::string& extension) {
  static std::atomic<unsigned> counter{0};
  return ::testing::TempDir() + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + extension;
}

/// A new, empty directory in the test temporary directory (its path ends in
/// "/"), removed with everything in it when the object goes.
class TempDirectory {
 public:
  explicit TempDirectory(const std::string& stem) {
    std::string pattern = ::testing::TempDir() + stem + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp " << pattern;
      return;
    }
    path_ = pattern + "/";
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vrinst::testing
