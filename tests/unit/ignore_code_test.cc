/*
 * Writes small rule texts to temporary files, loads them through CIgnoreCode and compares the
 * stored rules and the printed errors with what is expected. Most tests go through Loaded, whose
 * constructor does the whole round: write the file, load it, read back the messages. The ParseLine
 * tests of single lines start from an empty file and hand lines to the loaded object directly,
 * while the load tests check how a file is cut into lines and numbered.
 */
#include "ignore/ignore_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/unit/temp_path.h"

namespace vrinst {
namespace {

// Binary mode keeps carriage returns and zero bytes exactly as the test gives them. The stream is
// a temporary, so it is flushed and closed at the end of its statement, before the caller opens
// the path.
std::string WriteFile(const std::string& stem, const std::string& content) {
  std::string path = vrinst::testing::UniqueTempPath("ignore_code_test-" + stem, ".ign");
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Loads `content` as an ignore-code file and keeps what was reported.
struct Loaded {
  // The file is loaded while the members are initialized; the body then rewinds the sink and
  // copies it. The sink is closed here, so `messages` holds what loading reported and nothing from
  // later ParseLine calls.
  explicit Loaded(const std::string& content, const std::string& stem = "rules")
      : path(WriteFile(stem, content)), sink(std::tmpfile()), diagnostics(sink), code(path, diagnostics) {
    std::rewind(sink);
    for (int c; (c = std::fgetc(sink)) != EOF;) messages.push_back(static_cast<char>(c));
    std::fclose(sink);
  }
  ~Loaded() { std::remove(path.c_str()); }
  // Members are initialized in this order, whatever the initializer list says: `path` and `sink`
  // must stay ahead of `diagnostics` and `code`, which are built from them.
  std::string path;
  std::FILE* sink;
  Diagnostics diagnostics;
  CIgnoreCode code;
  std::string messages;
};

// One input line and the single rule it must give. The lead pattern is the text between key and
// arrow, with its leading blanks kept and its trailing ones cut; the end pattern is trimmed on
// both sides. So "KEY\t(a) \t -->  \t;\t \n" gives "\t(a)" and ";". Without an arrow the text
// after the key is dropped. A final $ sets untilEndOfLine but stays in the end pattern.
struct ParseCase {
  const char* line;
  const char* key;
  const char* lead;
  const char* end;
  bool untilEndOfLine;
};

TEST(IgnoreCodeParseLine, TakesLinesApart) {
  const ParseCase cases[] = {
      {"TRACE --> ;\n", "TRACE", "", ";", false},
      {"DEBUG_ONLY --> $\n", "DEBUG_ONLY", "", "$", true},
      {"INLINE_ASM { --> }\n", "INLINE_ASM", " {", "}", false},
      {"CHECK_ARGS(x) -->\n", "CHECK_ARGS", "(x)", "", false},
      {"NO_PROBE\n", "NO_PROBE", "", "", false},
      {"NO_NEWLINE", "NO_NEWLINE", "", "", false},
      // No comment syntax: leading punctuation is skipped and the word is a key.
      {"# remark\n", "remark", "", "", false},
      {"// remark --> ;\n", "remark", "", ";", false},
      {"KEY -->\n", "KEY", "", "", false},
      {"KEY (a) --> ;\n", "KEY", " (a)", ";", false},
      {"KEY\t(a) \t -->  \t;\t \n", "KEY", "\t(a)", ";", false},
      {"PTR p->x --> ;\n", "PTR", " p->x", ";", false},
      {"KEY a --> b --> c\n", "KEY", " a", "b --> c", false},
      {"KEY --> x;$\n", "KEY", "", "x;$", true},
      // Carriage returns are padding, as in the alias file.
      {"KEY --> ;\r\n", "KEY", "", ";", false},
      {"KEY (a) -->\r\n", "KEY", " (a)", "", false},
      {"KEY (a)\r\n", "KEY", "", "", false},
      {"  !!key_9x.y --> ;\n", "key_9x", ".y", ";", false},
      {"A$B --> ;\n", "A", "$B", ";", false},
      {"42 --> ;\n", "42", "", ";", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh object for each case: rules of one key pile up, and KEY occurs in several cases, so
    // a shared object would break the size check of 1.
    Loaded loaded("");
    ASSERT_TRUE(loaded.code.ParseLine(c.line));
    const std::vector<IgnoreRule>* rules = loaded.code.RulesFor(c.key);
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->size(), 1u);
    EXPECT_EQ((*rules)[0].leadPattern, c.lead);
    EXPECT_EQ((*rules)[0].endPattern, c.end);
    EXPECT_EQ((*rules)[0].untilEndOfLine, c.untilEndOfLine);
  }
}

// An arrow and an end pattern are not enough: "#!-->;" holds no letter, digit or underscore that
// could start a key. A rejected line must also leave no rule behind.
TEST(IgnoreCodeParseLine, RejectsLinesWithoutIdentifierCharacter) {
  Loaded loaded("");
  for (const char* line : {"\n", "   \n", "\t\n", "#!-->;\n", ""}) {
    EXPECT_FALSE(loaded.code.ParseLine(line)) << line;
  }
  EXPECT_FALSE(loaded.code.HasRules());
}

// Lookup respects case and the whole word, and an unknown key gives a null pointer rather than an
// empty list. The order matters because rules of one key are tried one after another.
TEST(IgnoreCodeParseLine, KeysAreExactAndRulesKeepFileOrder) {
  Loaded loaded("K (a) --> ;\nK --> }\nK\n");
  EXPECT_EQ(loaded.messages, "");
  ASSERT_TRUE(loaded.code.HasRuleFor("K"));
  EXPECT_FALSE(loaded.code.HasRuleFor("k"));
  EXPECT_FALSE(loaded.code.HasRuleFor("K2"));
  EXPECT_EQ(loaded.code.RulesFor("k"), nullptr);
  const std::vector<IgnoreRule>& rules = *loaded.code.RulesFor("K");
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].leadPattern, " (a)");
  EXPECT_EQ(rules[1].endPattern, "}");
  EXPECT_EQ(rules[2].endPattern, "");
}

TEST(IgnoreCodeLoad, BlankLineIsReportedAndTheRestLoaded) {
  Loaded loaded("A --> ;\n\nB\n   \nC --> $\n", "blank");
  std::string name = loaded.path;
  EXPECT_EQ(loaded.messages, ": ERROR[1057]: Error occured while processing ignore-code file:" + name +
                                 "(2).\n\n: ERROR[1057]: Error occured while processing ignore-code file:" +
                                 name + "(4).\n\n");
  EXPECT_TRUE(loaded.code.HasRuleFor("A"));
  EXPECT_TRUE(loaded.code.HasRuleFor("B"));
  EXPECT_TRUE(loaded.code.HasRuleFor("C"));
}

TEST(IgnoreCodeLoad, LongLineIsReadInPiecesCountedAsLines) {
  // 2000 characters: the first 1023 make one line, the rest another.
  std::string first = "FIRST --> " + std::string(1023 - 10, 'a');
  // The 7 characters of " SECOND" and 970 blanks fill the 977 left after the first piece. This
  // piece takes the newline as well, so the blank line that follows is number 3.
  std::string second = " SECOND" + std::string(2000 - 1023 - 7, ' ');
  Loaded loaded(first + second + "\n\nTHIRD\n", "long");
  EXPECT_EQ(loaded.messages,
            ": ERROR[1057]: Error occured while processing ignore-code file:" + loaded.path + "(3).\n\n");
  ASSERT_TRUE(loaded.code.HasRuleFor("FIRST"));
  EXPECT_EQ(loaded.code.RulesFor("FIRST")->at(0).endPattern, std::string(1013, 'a'));
  EXPECT_TRUE(loaded.code.HasRuleFor("SECOND"));
  EXPECT_TRUE(loaded.code.HasRuleFor("THIRD"));
}

TEST(IgnoreCodeLoad, LineOfExactlyOnePieceEndsCleanly) {
  // The newline after 1023 characters comes as a piece of its own; it is no
  // blank line, but it still counts as a line.
  std::string line = "EXACT --> " + std::string(1023 - 10, 'b');
  Loaded loaded(line + "\n\nNEXT\n", "exact");
  EXPECT_EQ(loaded.messages,
            ": ERROR[1057]: Error occured while processing ignore-code file:" + loaded.path + "(3).\n\n");
  EXPECT_TRUE(loaded.code.HasRuleFor("EXACT"));
  EXPECT_TRUE(loaded.code.HasRuleFor("NEXT"));
}

TEST(IgnoreCodeLoad, PieceStartingWithZeroByteIsSkipped) {
  // The length of 16 is given because a plain C string would end at the leading zero byte. The
  // literal is split before B, since B is a hex digit and would become part of the \x escape. The
  // first 12 bytes are skipped without a message; in the last 4 the text ends at the zero byte, so
  // only A is read.
  Loaded loaded(std::string("\0JUNK --> ;\nA\x00" "B\n", 16), "nul");
  EXPECT_EQ(loaded.messages, "");
  EXPECT_FALSE(loaded.code.HasRuleFor("JUNK"));
  EXPECT_TRUE(loaded.code.HasRuleFor("A"));
  EXPECT_FALSE(loaded.code.HasRuleFor("B"));
}

TEST(IgnoreCodeLoad, UnusableFilesLeaveNoRules) {
  std::string missing = vrinst::testing::UniqueTempPath("ignore_code_test-missing", ".ign");
  std::FILE* sink = std::tmpfile();
  Diagnostics diagnostics(sink);
  // An object comes back even when the file cannot be opened; it is just empty, so it can be asked
  // for rules.
  std::unique_ptr<CIgnoreCode> code = GetIgnoreCode(missing, diagnostics);
  std::rewind(sink);
  char buffer[512] = {};
  std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, sink);
  std::fclose(sink);
  EXPECT_EQ(std::string(buffer, n), ": ERROR[1056]: Could not open for reading ignore-code file " + missing + "\n\n");
  EXPECT_FALSE(code->HasRules());

  EXPECT_FALSE(Loaded("", "empty").code.HasRules());
  Loaded allBad("\n \n", "allbad");
  EXPECT_FALSE(allBad.code.HasRules());
  EXPECT_NE(allBad.messages.find(allBad.path + "(2)."), std::string::npos);
}

TEST(IgnoreCodeLoad, ShippedDefaultLoadsCleanly) {
  std::string source = __FILE__;
  // Cuts the source path down to the repository root, keeping the final slash. With a relative
  // __FILE__ that starts at tests/unit/ the root is empty, and the rules file is then sought from
  // the working directory.
  std::string repository = source.substr(0, source.rfind("tests/unit/"));
  std::FILE* sink = std::tmpfile();
  Diagnostics diagnostics(sink);
  CIgnoreCode code(repository + "util/vrn_inst.ign", diagnostics);
  // A write position still at 0 means that nothing was reported.
  EXPECT_EQ(std::ftell(sink), 0);
  std::fclose(sink);
  EXPECT_TRUE(code.HasRules());
}

}  // namespace
}  // namespace vrinst
