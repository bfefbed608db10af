// Temporary file names that no other test process uses at the same time, so
// that `ctest -j` can run the tests of one binary side by side.
#pragma once

#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

namespace vrinst::testing {

/// A fresh path in the test temporary directory, unique to this process and
/// call; `stem` keeps it recognisable, `extension` (with its dot) ends it.
inline std::string UniqueTempPath(const std::string& stem, const std::string& extension) {
  static std::atomic<unsigned> counter{0};
  return ::testing::TempDir() + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + extension;
}

}  // namespace vrinst::testing
