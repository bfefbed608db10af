/*
 * Feeds made-up argument lists and environments to the command line code and compares the results
 * and the exact printed text. The first tests take the steps one at a time: arguments are joined
 * into one line, the line is cut into tokens, and quotes are stripped. The fixture tests run the
 * whole parse on options that live from one Parse call to the next within a test. The last test
 * sets environment variables, which belong to the whole process, and unsets them again.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/unit/temp_path.h"

namespace vrinst {
namespace {

// argv[0] first, as the shell passes it.
std::string Join(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  return JoinArguments(static_cast<int>(argv.size()), argv.data());
}

// Feeds the position NextArgument returns back into it until that is negative. For "ab cd" the
// first call gives "ab" and 3, and the next one starts at the "c".
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  for (int position = 0; (position = NextArgument(line, position, token)) >= 0;) tokens.push_back(token);
  return tokens;
}

TEST(CommandLineTest, JoiningQuotesArgumentsWithBlanksAndDropsEmptyOnes) {
  EXPECT_EQ(Join({"vrinst", "a.c", "-o", "out"}), "a.c -o out");
  EXPECT_EQ(Join({"vrinst", "my file.c", "b.c"}), "\"my file.c\" b.c");
  // The empty argument adds no text but its separating blank stays, hence two blanks before x.
  EXPECT_EQ(Join({"vrinst", "-suffix", "", "x"}), "-suffix  x");
  EXPECT_EQ(Join({"vrinst", "\t\na.c\n"}), "a.c");
  EXPECT_EQ(Join({"vrinst", ""}), "");
  EXPECT_EQ(Join({"vrinst"}), "");
}

TEST(CommandLineTest, NextArgumentTokens) {
  struct Case {
    std::string line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"", {}},
      {"a.c", {"a.c"}},
      {"a.c -o out", {"a.c", "-o", "out"}},
      {"-suffix  x", {"-suffix", "x"}},
      {"\"my file.c\" b.c", {"\"my file.c\"", "b.c"}},
      {"\"unclosed x", {"\"unclosed x"}},
      {"a\"b c\"", {"a\"b", "c\""}},  // quotes inside a token are plain characters
      {"\"\"", {"\"\""}},
      {"a  ", {"a", ""}},             // blanks up to the end give an empty last token
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;

  // The old content shows that a failed call empties the token instead of leaving it.
  std::string token = "stale";
  EXPECT_EQ(NextArgument("abc", -1, token), -1);
  EXPECT_EQ(token, "");
  EXPECT_EQ(NextArgument("abc", 3, token), -1);
  EXPECT_EQ(NextArgument("ab cd", 0, token), 3);
  EXPECT_EQ(token, "ab");
}

// Quotes go when the token both starts and ends with one, and a lone quote counts as both. Inner
// quotes stay: "a"b" becomes a"b.
TEST(CommandLineTest, StripQuotes) {
  struct Case {
    std::string token, stripped;
  } cases[] = {
      {"\"my file.c\"", "my file.c"}, {"\"\"", ""}, {"\"", ""},   {"a\"", "a\""},
      {"\"a", "\"a"},                 {"", ""},     {"a.c", "a.c"}, {"\"a\"b\"", "a\"b"},
  };
  for (const Case& c : cases) {
    std::string token = c.token;
    StripQuotes(token);
    EXPECT_EQ(token, c.stripped) << c.token;
  }
}

class ParseTest : public ::testing::Test {
 protected:
  // Side files that always resolve, so the outcome depends on the rest only.
  bool Parse(std::vector<std::string> arguments) {
    // The defaults go in front, so a test's own -tcl, -alias or -ignore is read after them, and a
    // trailing -tcl is still seen as missing its file name.
    arguments.insert(arguments.begin(), {"vrinst", "-tcl", "/dev/null", "-alias", "/dev/null", "-ignore", "/dev/null"});
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, diagnostics);
  }
  // Returns all that was written since the stream was opened, because it reads from the start each
  // time.
  std::string Printed() {
    std::fflush(out);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  // Must stay above diagnostics: members are initialised in declaration order, and diagnostics
  // takes this stream.
  std::FILE* out = std::tmpfile();
  Diagnostics diagnostics{out};
  RunOptions options;
};

TEST_F(ParseTest, OptionsInBothSpellingsAndFilesAnywhere) {
  ASSERT_TRUE(Parse({"a.c", "/suffix", "_i", "-prefix", "p_", "/lang", "JAVA", "my file.c", "/batch",
                     "-original", "orig.c", "-x"}));
  EXPECT_EQ(options.inputFiles, (std::vector<std::string>{"a.c", "my file.c", "-x"}));
  EXPECT_EQ(options.suffix, "_i");
  EXPECT_EQ(options.prefix, "p_");
  EXPECT_EQ(options.language, 2);
  EXPECT_TRUE(options.batch);
  EXPECT_TRUE(diagnostics.batch);
  EXPECT_EQ(options.originalName, "orig.c");
  EXPECT_EQ(Printed(), "");
}

TEST_F(ParseTest, LaterOptionWinsAndQuotedEmptySuffix) {
  // The suffix is two quote characters, which survive joining and are stripped to nothing. The
  // prefix is needed too: with no output path, an empty suffix and an empty prefix are refused
  // with error 1040.
  ASSERT_TRUE(Parse({"-lang", "c", "-lang", "C++", "-suffix", "\"\"", "-prefix", "q_", "a.c"}));
  EXPECT_EQ(options.language, 1);
  EXPECT_EQ(options.prefix, "q_");
  // No file is named here, yet the parse succeeds because a.c is still in options from the call
  // before.
  ASSERT_TRUE(Parse({"/lang", "java"}));
  EXPECT_EQ(options.language, 2);
  EXPECT_EQ(options.suffix, "");
  // An empty argument vanishes, so the suffix is the next argument.
  RunOptions fresh;
  options = fresh;
  ASSERT_TRUE(Parse({"-suffix", "", "a.c", "b.c"}));
  EXPECT_EQ(options.suffix, "a.c");
  EXPECT_EQ(options.inputFiles, std::vector<std::string>{"b.c"});
}

// -batch silences warning 1030 but not error 1047, and the run is refused either way. /dev/null is
// a device, so no directory can be made below it.
TEST_F(ParseTest, Refusals) {
  struct Case {
    std::vector<std::string> arguments;
    std::string printed;
  } cases[] = {
      {{"a.c", "-o"}, ": ERROR[1029]: Missing output path!\n\n"},
      {{"a.c", "/suffix"}, ": ERROR[1031]: Missing suffix!\n\n"},
      {{"a.c", "-prefix"}, ": ERROR[1032]: Missing prefix!\n\n"},
      {{"a.c", "-lang"}, ": ERROR[1033]: Missing language!\n\n"},
      {{"a.c", "-lang", "Ada"}, ": ERROR[1034]: Wrong -lang option: should be \"C\" \"C++\" or \"Java\"!\n\n"},
      {{"a.c", "-tcl"}, ": ERROR[1035]: Missing tcl file name!\n\n"},
      {{"a.c", "-alias"}, ": ERROR[1036]: Missing alias file name\n\n"},
      {{"a.c", "-ignore"}, ": ERROR[1037]: Missing ignore code file name!\n\n"},
      {{"a.c", "-original"}, ": ERROR[1038]: Missing source file name!\n\n"},
      {{"a.c", "-original", "\"\""}, ": ERROR[1038]: Missing source file name!\n\n"},
      {{"\"\""}, ": ERROR[1039]: Empty file name is given: \"\"!\n\n"},
      {{"a.c", "-suffix", "\"\""},
       ": ERROR[1040]: Input and output file names are the same,because output path, suffix and prefix options "
       "are empty!\n\n"},
      {{"-batch"}, ": ERROR[1047]: No files are given!\n\n"},
      {{"-o", "/dev/null/x"}, ": WARNING[1030]: Could not create output directory: \"/dev/null/x/\"!\n\n"},
      {{"-batch", "-o", "/dev/null/x"}, ""},
  };
  for (const Case& c : cases) {
    options = RunOptions{};
    diagnostics.batch = false;
    // A new stream per case keeps earlier messages out of Printed. Diagnostics holds the closed
    // stream until it is assigned anew below, so nothing may print in between.
    std::fclose(out);
    out = std::tmpfile();
    diagnostics = Diagnostics(out);
    EXPECT_FALSE(Parse(c.arguments)) << c.arguments[0];
    EXPECT_EQ(Printed(), c.printed) << c.arguments[0];
  }
}

TEST(ResolveSideFilesTest, DefaultsFromTheUtilityDirectory) {
  vrinst::testing::TempDirectory directory("command_line_test-util");
  std::string util = directory.path();
  util.pop_back();  // the directory as VRN_UTIL names it, without a final "/"
  // The temporaries close at the end of each statement, so both files exist, empty, before the
  // lookup. No vrn_inst.al is made, which brings out the alias warnings.
  std::ofstream(util + "/vrn_inst.tcl") << "";
  std::ofstream(util + "/vrn_inst.ign") << "";
  setenv("VRN_UTIL", util.c_str(), 1);
  const std::string tclDefault = ": WARNING[1041]: No tcl file is given!---->Will use default: \"" + util +
                                 "/vrn_inst.tcl\"!\n\n";
  const std::string aliasMissing =
      ": WARNING[1043]: No alias file is given!\n---->Will use default: \"" + util + "/vrn_inst.al\"!\n\n"
      ": WARNING[1044]: Could not read alias file: \"" + util +
      "/vrn_inst.al\"! \n\t\t\t         ---->Will continue without using this feature,\n"
      "---->but the result may be unusable!\n\n";
  const std::string ignoreDefault = ": WARNING[1045]: No ignore code file is given!\n---->Will use default: \"" +
                                    util + "/vrn_inst.ign\"!\n\n";
  struct Case {
    std::string installed;   // the util directory beside the program
    const char* showDefaults;  // VRN_SHOW_DEFAULTS, nullptr: unset
    std::string printed;
  } cases[] = {
      // The installed defaults are taken quietly; the missing one is told.
      {util + "/", nullptr, aliasMissing},
      {util + "/.", "0", aliasMissing},
      // Asked for, or from another directory than the installed one.
      {util, "1", tclDefault + aliasMissing + ignoreDefault},
      {util + "/other", nullptr, tclDefault + aliasMissing + ignoreDefault},
      {"", nullptr, tclDefault + aliasMissing + ignoreDefault},
  };
  for (const Case& c : cases) {
    // The variable outlives a case, so the unset branch must undo the "1" of an earlier one. "0"
    // prints as little as no variable at all.
    if (c.showDefaults) {
      setenv("VRN_SHOW_DEFAULTS", c.showDefaults, 1);
    } else {
      unsetenv("VRN_SHOW_DEFAULTS");
    }
    std::FILE* out = std::tmpfile();
    Diagnostics diagnostics(out);
    RunOptions options;
    options.installedUtilDirectory = c.installed;
    EXPECT_TRUE(ResolveSideFiles(options, diagnostics));
    EXPECT_EQ(options.tclFile, util + "/vrn_inst.tcl");
    EXPECT_EQ(options.aliasFile, "");  // not there: the run goes on without aliases
    EXPECT_EQ(options.ignoreFile, util + "/vrn_inst.ign");
    std::rewind(out);
    std::string printed;
    for (int ch; (ch = std::fgetc(out)) != EOF;) printed += static_cast<char>(ch);
    EXPECT_EQ(printed, c.printed) << c.installed << " " << (c.showDefaults ? c.showDefaults : "unset");
    std::fclose(out);
  }
  unsetenv("VRN_SHOW_DEFAULTS");

  std::FILE* out = std::tmpfile();
  Diagnostics diagnostics(out);
  RunOptions missing;
  // A tcl file named outright that does not exist fails the call, whereas the missing default
  // alias file above only warns.
  missing.tclFile = util + "/none.tcl";
  EXPECT_FALSE(ResolveSideFiles(missing, diagnostics));
  unsetenv("VRN_UTIL");
  std::fclose(out);
}

}  // namespace
}  // namespace vrinst
