#include "alias/alias_table.h"
#include "tests/unit/temp_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vrinst {
namespace {

using Pieces = std::vector<std::string>;

TEST(SplitFields, CutsTrimsAndKeepsEscapedSeparators) {
  struct Case {
    std::string text;
    std::string separators;
    Pieces pieces;
  };
  const std::vector<Case> cases = {
      {"", "|", {}},
      {"a", "|", {"a"}},
      {" a | b ", "|", {"a", "b"}},
      {"a|", "|", {"a"}},             // a separator at the end gives no last piece
      {"|a", "|", {"", "a"}},         // one at the start gives an empty piece
      {"a||b", "|", {"a", "", "b"}},  // so do two in a row
      {"||", "|", {"", ""}},
      {"a\\|b|c", "|", {"a\\|b", "c"}},  // escaped: no cut, the backslash stays
      {"a\\|", "|", {"a\\"}},            // nothing follows: the separator cuts
      {"\\|a", "|", {"\\|a"}},
      {"F( a ,$$ )", "()", {"F", "a ,$$"}},
      {"NOTHING()", "()", {"NOTHING", ""}},
      {"F(a)(b)", "()", {"F", "a", "", "b"}},
      {"\ta,\n$$ ,", ",", {"a", "$$"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitFields(c.text, c.separators), c.pieces) << c.text;
  }
}

TEST(KeywordCode, KnowsExactlyTheSixteenKeywords) {
  const std::vector<std::string> keywords = {"{",     "}",       "function{", "function", ";",        "for",
                                             "while", "if",      "switch{",   "switch",   "case:",    "case",
                                             "default:", "default", "catch{",  "catch"};
  for (std::size_t i = 0; i < keywords.size(); ++i) EXPECT_EQ(KeywordCode(keywords[i]), static_cast<int>(i));
  for (const char* other : {"else", "do", "return", "try", "If", "if ", ""}) EXPECT_EQ(KeywordCode(other), -1);
}

class AliasFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& content) {
    std::string path = vrinst::testing::UniqueTempPath("alias_table_test", ".al");
    std::ofstream(path, std::ios::binary) << content;
    paths_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& p : paths_) std::remove(p.c_str());
  }
  std::vector<std::string> paths_;
};

TEST_F(AliasFile, LoadsEveryExampleLine) {
  CTableOfCorrespondence table(
      Write("IF_OK($$) | if\n"
            "LOOP_WHILE( $$ ) | while\n"
            "FUNCTION_HEAD(type, $$, args) | function{\n"
            "SELECT($$) | switch\n"
            "WHEN($$) | case:\n"
            "OTHERWISE | default:\n"
            "BLOCK_BEGIN | {\n"
            "NOTHING() | ;\n"
            "ON_ERROR($$, e) | catch\n"
            "F( a ,$$ )|for\n"
            "G(a)(b)|}\n"
            "IF_TWICE($$)|if|\n"));
  ASSERT_EQ(table.Status(), 0);
  EXPECT_EQ(table.ErrorLineNumber(), 12);
  struct Expected {
    const char* name;
    Pieces parameters;
    int keyword;
  };
  const std::vector<Expected> expected = {
      {"IF_OK", {"$$"}, ALIAS_IF},
      {"LOOP_WHILE", {"$$"}, ALIAS_WHILE},
      {"FUNCTION_HEAD", {"type", "$$", "args"}, ALIAS_FUNCTION_BRACE},
      {"SELECT", {"$$"}, ALIAS_SWITCH},
      {"WHEN", {"$$"}, ALIAS_CASE_COLON},
      {"OTHERWISE", {}, ALIAS_DEFAULT_COLON},
      {"BLOCK_BEGIN", {}, ALIAS_OPEN_BRACE},
      {"NOTHING", {"##"}, ALIAS_SEMICOLON},
      {"ON_ERROR", {"$$", "e"}, ALIAS_CATCH},
      {"F", {"a", "$$"}, ALIAS_FOR},
      {"G", {"a"}, ALIAS_CLOSE_BRACE},  // a further group is ignored
      {"IF_TWICE", {"$$"}, ALIAS_IF},   // a trailing "|" gives no third piece
  };
  for (const Expected& e : expected) {
    const AliasEntry* entry = table.FindAlias(e.name);
    ASSERT_NE(entry, nullptr) << e.name;
    EXPECT_EQ(entry->parameters, e.parameters) << e.name;
    EXPECT_EQ(entry->keyword, e.keyword) << e.name;
  }
  EXPECT_EQ(table.FindAlias("if_ok"), nullptr);  // names are case-sensitive
}

TEST_F(AliasFile, SkipsCommentsAndBlankLinesAndTheLaterLineWins) {
  CTableOfCorrespondence table(
      Write("// comment\n"
            "\n"
            "  \t // indented comment\r\n"
            "M($$)|if\r\n"
            "M($$, x)|while\n"));
  ASSERT_EQ(table.Status(), 0);
  const AliasEntry* entry = table.FindAlias("M");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->parameters, (Pieces{"$$", "x"}));
  EXPECT_EQ(entry->keyword, ALIAS_WHILE);
}

TEST_F(AliasFile, StatusWithoutAliases) {
  EXPECT_EQ(CTableOfCorrespondence(Write("// only\n\n   \n// comments\n")).Status(), 1);
  EXPECT_EQ(CTableOfCorrespondence(Write("")).Status(), 1);
  vrinst::testing::TempDirectory empty("alias_table_test");
  EXPECT_EQ(CTableOfCorrespondence(empty.path() + "missing.al").Status(), 2);
}

TEST_F(AliasFile, BadLinesStopTheLoad) {
  for (const char* bad : {"IF_OK($$)|if // check", "IF_OK($$)||if", "||", "IF_OK($$)|", "|if", "IF_OK($$)",
                          "IF_OK($$)|else", "IF_OK($$)|If", "A|{|}"}) {
    CTableOfCorrespondence table(Write("GOOD|{\n// note\n  " + std::string(bad) + "  \nLATER|}\n"));
    EXPECT_EQ(table.Status(), 3) << bad;
    EXPECT_EQ(table.ErrorLine(), bad);
    EXPECT_EQ(table.ErrorLineNumber(), 3) << bad;
    // Nothing of a file with a bad line is used, and nothing after it is read.
    EXPECT_EQ(table.FindAlias("GOOD"), nullptr);
    EXPECT_EQ(table.FindAlias("LATER"), nullptr);
  }
}

TEST_F(AliasFile, LongLinesAreReadInPiecesOf1023Characters) {
  // 1500 characters: the first 1023 are one line, the rest the next one.
  std::string longLine = "LONG|{" + std::string(1500 - 6, ' ');
  CTableOfCorrespondence twoPieces(Write(longLine + "\n"));
  EXPECT_EQ(twoPieces.Status(), 0);
  EXPECT_EQ(twoPieces.ErrorLineNumber(), 2);
  EXPECT_NE(twoPieces.FindAlias("LONG"), nullptr);

  // The cut can land inside an alias: its second half is a line of its own.
  std::string cut = std::string(1020, ' ') + "SPLIT|if\n";
  CTableOfCorrespondence broken(Write(cut));
  EXPECT_EQ(broken.Status(), 3);
  EXPECT_EQ(broken.ErrorLineNumber(), 1);
  EXPECT_EQ(broken.ErrorLine(), "SPL");

  // Exactly 1023 characters and the newline: the newline is a piece of its own.
  CTableOfCorrespondence exact(Write("X|;" + std::string(1020, ' ') + "\nY|;\n"));
  EXPECT_EQ(exact.Status(), 0);
  EXPECT_EQ(exact.ErrorLineNumber(), 3);
}

}  // namespace
}  // namespace vrinst

namespace vrinst {
namespace {

TEST(DefaultAliasFile, LoadsSilently) {
  // The installed default must hold a real alias: a file of comments only
  // would give warning 1049 on every run that uses it.
  std::string source = __FILE__;
  std::string root = source.substr(0, source.rfind("tests/unit/"));
  CTableOfCorrespondence table(root + "util/vrn_inst.al");
  EXPECT_EQ(table.Status(), 0);
  EXPECT_NE(table.FindAlias("VRN_IF"), nullptr);
}

}  // namespace
}  // namespace vrinst
