/*
 * Runs IsBuildProbe over a table of paths and expected answers. A path can count as a probe by its
 * file name alone or by a directory above it, and the negative rows are near misses: a longer
 * stem, no extension, or a directory name that merely begins alike.
 */
#include "launcher/build_probes.h"

#include <gtest/gtest.h>

namespace vrinst::launcher {
namespace {

TEST(BuildProbesTest, ProbesByNameAndDirectory) {
  struct Case {
    const char* path;
    bool probe;
  } cases[] = {
      {"/b/conftest.c", true},
      {"/b/conftest.cpp", true},
      {"/b/conftstm.c", true},
      {"/b/conftest__.c", true},
      {"/b/.libs/progS.c", true},
      {"/b/_libs/lt-progS.c", true},
      {"/b/CMakeFiles/CMakeScratch/TryCompile-abc/src.c", true},
      {"/b/CMakeFiles/CMakeTmp/testCCompiler.c", true},
      {"/b/CMakeFiles/3.25.1/CompilerIdCXX/CMakeCXXCompilerId.cpp", true},
      {"/b/meson-private/tmpq/testfile.c", true},
      // The project's own sources, however close their names come.
      {"/p/src/conftest_helpers.c", false},
      {"/p/src/conftest", false},
      {"/p/src/MS.c", false},
      {"/p/.libs/sub/progS.c", false},
      {"/p/CMakeTmpfiles/a.c", false},
      {"/p/src/meson-private.c", false},
      {"conftest.c", true},
      {"main.c", false},
  };
  // Streaming the path tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(IsBuildProbe(c.path), c.probe) << c.path;
}

}  // namespace
}  // namespace vrinst::launcher
