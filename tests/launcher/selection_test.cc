/*
 * Checks which paths a set of glob rules selects. Rules come from direct Add calls, from a
 * .vrnselect file found by walking up from a directory, and from environment variables. A path is
 * selected when no exclude matches it and, if there are includes, at least one does.
 */
#include "launcher/selection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vrinst::launcher {
namespace {

TEST(SelectionTest, Globs) {
  struct Case {
    std::string pattern, path;
    bool match;
  } cases[] = {
      {"*.c", "a.c", true},          {"*.c", "d/a.c", false},        {"a?.c", "ab.c", true},
      {"a?.c", "a/.c", false},       {"d/**", "d/x/y.c", true},      {"**/gen/*.c", "gen/a.c", true},
      {"**/gen/*.c", "x/y/gen/a.c", true}, {"**/gen/*.c", "x/gen/b/a.c", false}, {"/p/**/*_test.c", "/p/q/r_test.c", true},
  };
  for (const Case& c : cases) EXPECT_EQ(GlobMatch(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

TEST(SelectionTest, IncludeAndExcludeRules) {
  CSelection none;
  EXPECT_TRUE(none.Selects("/p/src/a.c"));

  CSelection s;
  s.Add(true, "src/**");
  s.Add(false, "third_party/**");
  s.Add(false, "*_generated.c");
  EXPECT_TRUE(s.Selects("/p/src/a.c"));
  EXPECT_FALSE(s.Selects("/p/lib/a.c"));                 // not included
  EXPECT_FALSE(s.Selects("/p/src/third_party/z/z.c"));   // excluded below src
  EXPECT_FALSE(s.Selects("/p/src/parse_generated.c"));
}

TEST(SelectionTest, FileFoundUpwardAnchorsItsPatterns) {
  // The process id keeps runs at the same time out of each other's directory.
  std::string root = ::testing::TempDir() + "vrnselect-" + std::to_string(::getpid());
  std::filesystem::create_directories(root + "/build/sub");
  std::ofstream(root + "/.vrnselect") << "# coverage of our own code only\n\nexclude vendor/**\n  exclude *.pb.cc \n";
  ::unsetenv("VRN_INCLUDE");
  ::setenv("VRN_EXCLUDE", "*_test.cc: legacy/**", 1);
  CSelection s;
  std::string error;
  ASSERT_TRUE(CSelection::FromEnvironment(root + "/build/sub", s, error)) << error;
  ::unsetenv("VRN_EXCLUDE");
  EXPECT_TRUE(s.Selects(root + "/src/a.cc"));
  EXPECT_FALSE(s.Selects(root + "/vendor/z.cc"));
  EXPECT_TRUE(s.Selects(root + "/src/vendor/z.cc"));  // anchored at the file's directory
  EXPECT_FALSE(s.Selects(root + "/src/m.pb.cc"));
  EXPECT_FALSE(s.Selects(root + "/src/a_test.cc"));    // from the environment
  // Patterns from the environment are not anchored, and the blank after the colon is dropped.
  EXPECT_FALSE(s.Selects(root + "/x/legacy/old.cc"));

  // This file is nearer to build/sub than the one in root, so it is used; its second line has no
  // valid keyword.
  std::ofstream(root + "/build/.vrnselect") << "include src/**\nskip this\n";
  CSelection bad;
  EXPECT_FALSE(CSelection::FromEnvironment(root + "/build/sub", bad, error));
  EXPECT_NE(error.find(".vrnselect:2:"), std::string::npos) << error;
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vrinst::launcher
