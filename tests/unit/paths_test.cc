/*
 * Runs the path, output-file and environment helpers against the real file system and compares
 * names, file contents, modes and error texts. Tests that touch files mostly share a fixture that
 * gives each its own temporary directory and a sink for diagnostics. The naming tests pass
 * RunOptions to BuildOutputPath, which also writes to it, so there the order of calls is part of
 * what is tested. Tests that change environment variables put them back or unset them at the end,
 * because all tests of a process share them.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/output_sink.h"
#include "driver/paths.h"
#include "driver/run.h"
#include "tests/unit/temp_path.h"

namespace vrinst {
namespace {

// The path is cut at its last slash, which goes to neither part. An extension starts at the last
// dot of the last component: "d/m.c" gives 3, counted from the start of the path, while the dot in
// "d.x/Makefile" belongs to the directory and gives nothing. A leading dot counts, so ".profile"
// gives 0.
TEST(PathsTest, SplitPathAndExtension) {
  struct Case {
    std::string path, directory, name;
  } cases[] = {
      {"main.c", "", "main.c"},
      {"src/main.c", "src", "main.c"},
      {"/abs/x/y.c", "/abs/x", "y.c"},
      {"dir/", "dir", ""},
      {"/x", "", "x"},
  };
  for (const Case& c : cases) {
    std::string directory, name;
    SplitPath(c.path, directory, name);
    EXPECT_EQ(directory, c.directory) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
  EXPECT_EQ(ExtensionPosition("a.b.cpp"), 3u);
  EXPECT_EQ(ExtensionPosition(".profile"), 0u);
  EXPECT_EQ(ExtensionPosition("Makefile"), std::nullopt);
  EXPECT_EQ(ExtensionPosition("d.x/Makefile"), std::nullopt);
  EXPECT_EQ(ExtensionPosition("d/m.c"), 3u);

  std::string path = "out";
  AppendSeparator(path);
  EXPECT_EQ(path, "out/");
  AppendSeparator(path);
  EXPECT_EQ(path, "out/");
  // An empty path stays empty: a separator here would turn a name relative to the working
  // directory into one under the root.
  path.clear();
  AppendSeparator(path);
  EXPECT_EQ(path, "");
}

class BuildOutputPathTest : public ::testing::Test {
 protected:
  // The declaration order matters: `root` is taken from `directory`, and `diagnostics` from
  // `sink`. `root` ends in a slash, so the tests append names to it directly.
  vrinst::testing::TempDirectory directory{"paths_test"};
  std::string root = directory.path();
  std::FILE* sink = std::tmpfile();
  Diagnostics diagnostics{sink};
};

// The suffix goes in front of the extension, or at the end if there is none. For ".profile" the
// extension starts at 0, so the suffix comes first and gives ".inst.profile".
TEST_F(BuildOutputPathTest, NamingTable) {
  struct Case {
    std::string input, suffix, prefix, output;
  } cases[] = {
      {"main.c", ".inst", "", "main.inst.c"},
      {"a.b.cpp", ".inst", "", "a.b.inst.cpp"},
      {"Makefile", ".inst", "", "Makefile.inst"},
      {".profile", ".inst", "", ".inst.profile"},
      {"m.c", "", "p_", "p_m.c"},
      {"m.c", "_i", "inst_", "inst_m_i.c"},
  };
  for (const Case& c : cases) {
    // New options for each case, since BuildOutputPath may store an output directory in them.
    // These inputs have no directory, so it has to stay empty.
    RunOptions options;
    options.suffix = c.suffix;
    options.prefix = c.prefix;
    EXPECT_EQ(BuildOutputPath(c.input, options, diagnostics).value_or("<none>"), c.output) << c.input;
    EXPECT_EQ(options.outputDir, "");
  }
}

// All four calls share one RunOptions, so their order matters. "x.c" names no directory and leaves
// outputDir empty; "a/y.c" sets it to "a/"; from then on "b/z.c" and "w.c" go there too. No suffix
// is set, so ".inst" is the default.
TEST_F(BuildOutputPathTest, FirstDirectoryStaysTheOutputDirectory) {
  RunOptions options;
  EXPECT_EQ(BuildOutputPath("x.c", options, diagnostics), "x.inst.c");
  EXPECT_EQ(BuildOutputPath("a/y.c", options, diagnostics), "a/y.inst.c");
  EXPECT_EQ(options.outputDir, "a/");
  EXPECT_EQ(BuildOutputPath("b/z.c", options, diagnostics), "a/z.inst.c");
  EXPECT_EQ(BuildOutputPath("w.c", options, diagnostics), "a/w.inst.c");
}

TEST_F(BuildOutputPathTest, PrefixWithDirectoriesCreatesThem) {
  RunOptions options;
  options.prefix = "gen/deep/";
  // The prefix is put between the directory and the name, so its slashes become directories. They
  // are made while the path is built, before any output is opened.
  EXPECT_EQ(BuildOutputPath(root + "src/m.c", options, diagnostics), root + "src/gen/deep/m.inst.c");
  struct stat st;
  ASSERT_EQ(stat((root + "src/gen/deep").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The umask can only be read by setting it, so the lambda sets 0 and puts the old value back at
  // once. With a umask of 022 the expected mode is 0755, with 077 it is 0700.
  EXPECT_EQ(st.st_mode & 0777, 0755u & ~[] { mode_t m = umask(0); umask(m); return m; }());
}

TEST_F(BuildOutputPathTest, PrefixDirectoryThatCannotBeMadeAbandonsTheFile) {
  // A regular file stands where a directory is needed, so creating "sub" below it fails for root
  // as well, which a permission test would not.
  std::ofstream(root + "plain") << "x";
  RunOptions options;
  options.outputDir = root + "plain/";
  options.prefix = "sub/";
  EXPECT_EQ(BuildOutputPath("m.c", options, diagnostics), std::nullopt);
  std::rewind(sink);
  std::string printed(4096, '\0');
  printed.resize(std::fread(printed.data(), 1, printed.size(), sink));
  EXPECT_EQ(printed, ": ERROR[1052]: Could not create output directory: \"" + root +
                         "plain/sub/\"\t\t\t\t\twhile creating output file: \"" + root +
                         "plain/sub/m.inst.c\"!\t\t\t\t---->Will continue with next input file(if present)!\n\n\n");
}

// An empty path fails, an existing directory succeeds, and missing levels are made in one call. A
// regular file fails both as a parent and, with a trailing slash, as the last component.
TEST_F(BuildOutputPathTest, MakeDirectories) {
  EXPECT_FALSE(MakeDirectories(""));
  EXPECT_TRUE(MakeDirectories(root));  // exists
  EXPECT_TRUE(MakeDirectories(root + "a/b/c/"));
  EXPECT_TRUE(IsReadable(root + "a/b/c"));
  std::ofstream(root + "file") << "x";
  EXPECT_FALSE(MakeDirectories(root + "file/sub"));
  EXPECT_FALSE(MakeDirectories(root + "file/"));
}

// A path may differ in spelling or be a hard link and still name the input. The descriptor must
// stay open until the last check; a path that does not exist is no match.
TEST_F(BuildOutputPathTest, SameFileByInodeOrResolvedPath) {
  std::string input = root + "same.c";
  std::ofstream(input) << "int x;\n";
  std::FILE* in = std::fopen(input.c_str(), "r");
  ASSERT_TRUE(in);
  int fd = fileno(in);
  EXPECT_TRUE(SameFile(fd, input, input));
  EXPECT_TRUE(SameFile(fd, input, root + "./same.c"));
  ASSERT_EQ(link(input.c_str(), (root + "hard.c").c_str()), 0);
  EXPECT_TRUE(SameFile(fd, input, root + "hard.c"));
  EXPECT_FALSE(SameFile(fd, input, root + "other.c"));
  std::fclose(in);
}

// Writes to /dev/full fail with ENOSPC. Write gives the caller no result here, so Close is the
// place where a lost write shows, with the system's error text.
TEST(FileOutputTest, WriteFailureIsReportedAtClose) {
  FileOutput output;
  ASSERT_TRUE(output.Open("/dev/full"));
  EXPECT_EQ(output.TemporaryPath(), "");  // a device is written directly
  output.Write("some text\n");
  output.Write(std::string(100000, 'x'));
  std::string error;
  EXPECT_FALSE(output.Close(error));
  EXPECT_EQ(error, "No space left on device");

  FileOutput good;
  std::string path = vrinst::testing::UniqueTempPath("paths_test-output", ".c");
  ASSERT_TRUE(good.Open(path));
  good.Write("ok\n");
  error.clear();
  EXPECT_TRUE(good.Close(error));
  EXPECT_EQ(error, "");
  std::remove(path.c_str());
}

// A missing file reads as an empty string, just like an empty one, so the checks compare with text
// that is not empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because readdir promises no order. Hidden names are kept, so a temporary file left behind
// shows up. A directory that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (dir) closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BuildOutputPathTest, FileOutputAppearsWholeOrNotAtAll) {
  std::string copy = root + "copy.c";
  std::ofstream(copy) << "old\n";
  // A mode unlike the usual one for new files, so that finding 0640 at the end shows it was
  // carried over.
  ASSERT_EQ(chmod(copy.c_str(), 0640), 0);
  // Only root can give a file away; the copy keeps such an owner.
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(chown(copy.c_str(), 4321, 4321), 0);
  }
  {
    // Leaving this block destroys the output without Close, which must discard it: the temporary
    // file goes and the old text stays. While it is open, the new text is only in the temporary
    // file next to the target, whose leading dot sorts it before "copy.c".
    FileOutput dropped;
    ASSERT_TRUE(dropped.Open(copy));
    dropped.Write(std::string(200000, 'x'));  // more than one buffer: some of it is on disk
    std::string temporary = dropped.TemporaryPath();
    EXPECT_TRUE(temporary.starts_with(root + ".copy.c.vrinst-")) << temporary;
    EXPECT_EQ(Entries(root), (std::vector<std::string>{temporary.substr(root.size()), "copy.c"}));
    EXPECT_EQ(ReadFile(copy), "old\n");
  }
  EXPECT_EQ(Entries(root), std::vector<std::string>{"copy.c"});
  EXPECT_EQ(ReadFile(copy), "old\n");

  // Through a link the link's target is replaced, keeping its mode.
  ASSERT_EQ(symlink("copy.c", (root + "link.c").c_str()), 0);
  FileOutput output;
  ASSERT_TRUE(output.Open(root + "link.c"));
  output.Write("new\n");
  std::string error;
  EXPECT_TRUE(output.Close(error)) << error;
  EXPECT_EQ(ReadFile(copy), "new\n");
  struct stat st;
  // lstat looks at the link itself and so shows that it was not replaced by a plain file; stat on
  // the target then checks the mode.
  ASSERT_EQ(lstat((root + "link.c").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (asRoot) {
    EXPECT_EQ(st.st_uid, 4321u);
  }
  EXPECT_EQ(Entries(root), (std::vector<std::string>{"copy.c", "link.c"}));

  // The longest name a directory takes still gets a temporary file.
  std::string longName = root + std::string(250, 'n') + ".c";
  FileOutput longOutput;
  ASSERT_TRUE(longOutput.Open(longName)) << std::strerror(errno);
  longOutput.Write("long\n");
  EXPECT_TRUE(longOutput.Close(error)) << error;
  EXPECT_EQ(ReadFile(longName), "long\n");

  // A directory that does not exist gives no output at all.
  FileOutput nowhere;
  EXPECT_FALSE(nowhere.Open(root + "missing/x.c"));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(BuildOutputPathTest, RunFilesCompareFilesNotSpellings) {
  ASSERT_TRUE(MakeDirectories(root + "d1") && MakeDirectories(root + "d2"));
  std::ofstream(root + "d1/a.c") << "int a;\n";
  std::ofstream(root + "d2/b.c") << "int b;\n";
  ASSERT_EQ(symlink("d1/a.c", (root + "link.c").c_str()), 0);
  ASSERT_EQ(link((root + "d2/b.c").c_str(), (root + "hard.c").c_str()), 0);
  // gen/new.c does not exist, nor does gen.
  RunFiles files({root + "d1/a.c", root + "d2/b.c", root + "gen/new.c"});
  files.AddOutput(root + "d2/out.c", root + "d1/a.c");  // not written yet

  // For a clash with an input, `earlierOutput` is empty. For a clash with an earlier output,
  // `input` is the file that output was made from: "d2/out.c" was registered for "d1/a.c". Paths
  // that do not exist yet must still be reduced, as "gen/./x/../new.c" is to "gen/new.c".
  struct Case {
    std::string output, input, earlierOutput;  // input empty: no clash
  } cases[] = {
      {root + "d1/../d1/a.c", root + "d1/a.c", ""},
      {root + "link.c", root + "d1/a.c", ""},
      {root + "hard.c", root + "d2/b.c", ""},
      {root + "gen/./x/../new.c", root + "gen/new.c", ""},
      {root + "d1/../d2/out.c", root + "d1/a.c", root + "d2/out.c"},
      {root + "d1/b.c", "", ""},
      {root + "gen/other.c", "", ""},
  };
  for (const Case& c : cases) {
    std::optional<RunFiles::Clash> clash = files.ClashOf(c.output);
    if (c.input.empty()) {
      EXPECT_FALSE(clash) << c.output;
      continue;
    }
    ASSERT_TRUE(clash) << c.output;
    EXPECT_EQ(clash->isInput, c.earlierOutput.empty()) << c.output;
    EXPECT_EQ(clash->inputPath, c.input) << c.output;
    EXPECT_EQ(clash->outputPath, c.earlierOutput) << c.output;
  }
}

TEST(UtilDirectoryTest, DerivedFromTheProgramPathWhenUnset) {
  char* exe = realpath("/proc/self/exe", nullptr);
  ASSERT_TRUE(exe);
  std::string fromExe = exe;  // .../build/vrinst_unit_tests
  std::free(exe);
  // The first cut removes the program's name, the second its directory, so
  // ".../build/vrinst_unit_tests" leads to ".../util".
  fromExe.erase(fromExe.rfind('/'));
  fromExe.erase(fromExe.rfind('/'));
  fromExe += "/util";

  // The same two cuts apply to a program path with enough components: "build/bin/vrinst" gives
  // "build/util". An empty variable counts as unset, while any other value is kept.
  struct Case {
    const char* before;  // nullptr: unset
    std::string programPath, after;
  } cases[] = {
      {nullptr, "/opt/tool/bin/vrinst", "/opt/tool/util"},
      {"", "build/bin/vrinst", "build/util"},
      {nullptr, "./bin/vrinst", "./util"},
      {"/kept", "/opt/tool/bin/vrinst", "/kept"},
      // Started through PATH or from its own directory: the running executable decides.
      {nullptr, "vrinst", fromExe},
      {nullptr, "./vrinst", fromExe},
  };
  // The variable is set or removed anew for each case, because DeriveUtilDirectory itself writes
  // it and the next case would find that value.
  for (const Case& c : cases) {
    if (c.before) {
      setenv("VRN_UTIL", c.before, 1);
    } else {
      unsetenv("VRN_UTIL");
    }
    DeriveUtilDirectory(c.programPath.c_str());
    const char* after = std::getenv("VRN_UTIL");
    EXPECT_EQ(after ? after : "<unset>", c.after) << c.programPath;
  }
  unsetenv("VRN_UTIL");
}

TEST(InstrDateTest, LocalTimeInTheFixedFormat) {
  const char* oldTz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards `oldTz` serves
  // only to tell whether the variable was set.
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(FormatInstrDate(1577934245), "01/02/20-03:04:05");
  EXPECT_EQ(FormatInstrDate(0), "01/01/70-00:00:00");
  setenv("TZ", "EST5", 1);
  tzset();
  // EST5 is five hours behind UTC, so 03:04:05 on January 2 becomes 22:04:05 on January 1. The day
  // changes too, which shows that the whole date is local and that the month comes first.
  EXPECT_EQ(FormatInstrDate(1577934245), "01/01/20-22:04:05");
  if (oldTz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Makes the C library take up the restored zone for the tests that follow.
  tzset();
}

}  // namespace
}  // namespace vrinst
