#include "ignore/ignore_matcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lexer/input_source.h"
#include "lexer/token_codes.h"
#include "lexer/token_reader.h"
#include "tests/unit/temp_path.h"

namespace vrinst {
namespace {

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

struct Token {
  int code;
  std::string text;
  int line;  // the scanner's line number when the token was handed out
  std::string indent;  // the scanner's lineIndent then
  bool operator==(const Token&) const = default;
};

// Reads a whole source through a real scanner and token reader with the
// matcher hooked in, as the driver wires them.
struct MatchRun {
  MatchRun(const std::string& rulesText, const std::string& source, int language = LANGUAGE_C) {
    std::string rulesPath = vrinst::testing::UniqueTempPath("matcher_rules", ".ign");
    std::ofstream(rulesPath, std::ios::binary) << rulesText;
    std::FILE* sink = std::tmpfile();
    Diagnostics diagnostics(sink);
    CIgnoreCode rules(rulesPath, diagnostics);
    Scanner scanner(language);
    StringInput input(source);
    scanner.SetInput(&input);
    TokenReader reader(scanner);
    std::string inputPath = "a.c";
    IgnoreMatcher matcher(rules, scanner, diagnostics, inputPath);
    reader.SetHooks(&matcher, nullptr);
    for (int guard = 0; guard < 1000; ++guard) {
      std::string text;
      int code = reader.NextToken(text);
      tokens.push_back({code, text, scanner.state.lineNumber, scanner.state.lineIndent});
      if (code == TOKEN_END) break;
    }
    braceDepth = scanner.state.braceDepth;
    messages = ReadAll(sink);
    std::fclose(sink);
  }

  // The tokens other than blanks, as "code:text@line" separated by blanks.
  std::string Shown() const {
    std::string shown;
    for (const Token& t : tokens) {
      if (t.code == TOKEN_BLANK || t.code == TOKEN_END) continue;
      if (!shown.empty()) shown += ' ';
      shown += std::to_string(t.code) + ":" + t.text + "@" + std::to_string(t.line);
    }
    return shown;
  }

  std::vector<Token> tokens;
  int braceDepth = 0;
  std::string messages;
};

struct MatchCase {
  const char* rules;
  const char* source;
  const char* shown;
};

void ExpectCases(const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string("rules: ") + c.rules + "source: " + c.source);
    MatchRun run(c.rules, c.source);
    EXPECT_EQ(run.Shown(), c.shown);
    EXPECT_EQ(run.messages, "");
  }
}

TEST(IgnoreMatcher, KeyWithoutPatternsPassesTheIdentifierAlone) {
  ExpectCases({{"NO_PROBE\n", "NO_PROBE(x);\n", "335:NO_PROBE@1 40:(@1 318:x@1 41:)@1 59:;@1"}});
}

TEST(IgnoreMatcher, LeadPatternBlankMatchesAnyWhiteSpace) {
  const char* rules = "KEY (x) -->\n";
  ExpectCases({
      {rules, "KEY(x) y\n", "335:KEY(x)@1 318:y@1"},
      {rules, "KEY (x) y\n", "335:KEY (x)@1 318:y@1"},
      {rules, "KEY\n(x) y\n", "335:KEY\n(x)@2 318:y@2"},
      {rules, "KEY \t\n (x) y\n", "335:KEY \t\n (x)@2 318:y@2"},
      {rules, "KEY( x) y\n", "318:KEY@1 40:(@1 318:x@1 41:)@1 318:y@1"},
      // A comment after skipped whitespace also takes the whitespace after it.
      {rules, "KEY /* c\n */ (x) y\n", "335:KEY /* c\n */ (x)@2 318:y@2"},
      {rules, "KEY // c\n(x) y\n", "335:KEY // c\n(x)@2 318:y@2"},
  });
}

TEST(IgnoreMatcher, RulesMatchInCrlfSourcesAsInLfSources) {
  ExpectCases({
      // A rules file with CRLF line ends, an LF source.
      {"TRACE --> ;\r\n", "TRACE(a); x\n", "335:TRACE(a);@1 318:x@1"},
      // A blank of a pattern takes a carriage return as whitespace.
      {"KEY (x) -->\n", "KEY\r\n(x) y\r\n", "335:KEY\r\n(x)@2 318:y@2"},
      {"K --> a b\n", "K a\r\n b;\r\n", "335:K a\r\n b@2 59:;@2"},
  });
}

TEST(IgnoreMatcher, LeadPatternWithoutBlankAllowsCommentsOnly) {
  const char* rules = "KEY(x) -->\n";
  ExpectCases({
      {rules, "KEY (x) y\n", "318:KEY@1 40:(@1 318:x@1 41:)@1 318:y@1"},
      {rules, "KEY/* c */(x) y\n", "335:KEY/* c */(x)@1 318:y@1"},
      {rules, "KEY/* c */ (x) y\n", "318:KEY@1 40:(@1 318:x@1 41:)@1 318:y@1"},
  });
}

TEST(IgnoreMatcher, EndPatternIsNotSoughtInLiteralsOrComments) {
  const char* rules = "TRACE --> ;\n";
  ExpectCases({
      {rules, "TRACE(\"a;b\"); x\n", "335:TRACE(\"a;b\");@1 318:x@1"},
      {rules, "TRACE(/* ; */ a); x\n", "335:TRACE(/* ; */ a);@1 318:x@1"},
      {rules, "TRACE(a, // ;\n b); x\n", "335:TRACE(a, // ;\n b);@2 318:x@2"},
      {rules, "TRACE(\"a\\\";b\"); x\n", "335:TRACE(\"a\\\";b\");@1 318:x@1"},
      // A string ending in an escaped backslash ends at its last quote.
      {rules, "TRACE(\"a\\\\\"); x\n", "335:TRACE(\"a\\\\\");@1 318:x@1"},
      // The quote of a character literal opens no string.
      {rules, "TRACE('\"', a); x\n", "335:TRACE('\"', a);@1 318:x@1"},
      {rules, "TRACE('\\\"'); x\n", "335:TRACE('\\\"');@1 318:x@1"},
      {rules, "TRACE(\"a\nb\"); x\n", "335:TRACE(\"a\nb\");@2 318:x@2"},
  });
}

TEST(IgnoreMatcher, EndPatternEndsAtFirstOccurrenceWithoutCountingBraces) {
  MatchRun run("INLINE_ASM { --> }\n", "INLINE_ASM { a { b } c }\n");
  EXPECT_EQ(run.Shown(), "335:INLINE_ASM { a { b }@1 318:c@1 125:}@1");
  // Only the brace the engine sees is counted.
  EXPECT_EQ(run.braceDepth, -1);
}

TEST(IgnoreMatcher, PartialMatchesOfEndPattern) {
  ExpectCases({
      // The second a breaks the match and is not retried; b then fails.
      {"K --> ab\n", "K aab ab;\n", "335:K aab ab@1 59:;@1"},
      {"K --> ab\n", "K a b ab;\n", "335:K a b ab@1 59:;@1"},
      {"K --> ab\n", "K a/*x*/b;\n", "335:K a/*x*/b@1 59:;@1"},
      // A blank of the end pattern needs whitespace, newlines included.
      {"K --> a b\n", "K ab a\n b;\n", "335:K ab a\n b@2 59:;@2"},
  });
}

TEST(IgnoreMatcher, DollarPassesToTheEndOfTheLine) {
  ExpectCases({
      {"D --> $\n", "D x { y\nz\n", "335:D x { y\n@2 318:z@2"},
      // A comment the line opens takes the line on to the line of its end;
      // a "/*" in a literal or a line comment opens none.
      {"D --> $\n", "D /* a\n b */ z\ny\n", "335:D /* a\n b */ z\n@3 318:y@3"},
      {"D --> $\n", "D \"/*\" x\ny */\n", "335:D \"/*\" x\n@2 318:y@2 42:*@2 47:/@2"},
      {"D --> $\n", "D x // /*\ny */\n", "335:D x // /*\n@2 318:y@2 42:*@2 47:/@2"},
  });
}

TEST(IgnoreMatcher, IndentationIsThatOfTheLineThePassThroughEndsOn) {
  MatchRun dollar("D --> $\n", "  D x\n    z\n");
  ASSERT_EQ(dollar.Shown(), "335:D x\n@2 318:z@2");
  EXPECT_EQ(dollar.tokens[3].indent, "    ");
  MatchRun semicolon("K --> ;\n", "  K(a,\n      b); z\n");
  ASSERT_EQ(semicolon.Shown(), "335:K(a,\n      b);@2 318:z@2");
  EXPECT_EQ(semicolon.tokens[3].indent, "      ");
}

TEST(IgnoreMatcher, RulesAreTriedInFileOrder) {
  ExpectCases({
      {"K (a) --> ;\nK (b) --> )\n", "K (b) x) y\n", "335:K (b) x)@1 318:y@1"},
      // An empty lead pattern always commits; later rules are never tried.
      {"K --> ;\nK\n", "K a; b\n", "335:K a;@1 318:b@1"},
  });
}

TEST(IgnoreMatcher, NoMatchingRuleGivesEverythingBack) {
  const std::string source = "K /* c\n */ (z) + 1\nw\n";
  MatchRun withRules("K (a) --> ;\nK (b)-->)\n", source);
  MatchRun withoutRules("OTHER\n", source);
  EXPECT_EQ(withRules.Shown(), "318:K@1 40:(@2 318:z@2 41:)@2 43:+@2 318:1@2 318:w@3");
  EXPECT_EQ(withRules.tokens, withoutRules.tokens);
}

TEST(IgnoreMatcher, OnlyIdentifierTokensTrigger) {
  const char* rules = "while --> ;\ntry --> ;\n42 --> ;\n";
  MatchRun c(rules, "while (x) try(a); n = 42 + a; b\n", LANGUAGE_C);
  EXPECT_EQ(c.Shown(), "302:while@1 40:(@1 318:x@1 41:)@1 335:try(a);@1 318:n@1 61:=@1 335:42 + a;@1 318:b@1");
  MatchRun cpp(rules, "try(a); b\n", LANGUAGE_CPP);
  EXPECT_EQ(cpp.Shown(), "338:try@1 40:(@1 318:a@1 41:)@1 59:;@1 318:b@1");
}

TEST(IgnoreMatcher, EndOfInputInsideRule) {
  struct EofCase {
    const char* rules;
    const char* source;
    const char* shown;
    const char* output;
    const char* messages;
  };
  // The rest of the file is one verbatim token (so that a look-ahead that
  // meets it keeps it behind what it read), then the input ends.
  const EofCase cases[] = {
      {"TRACE --> ;\n", "x TRACE(a,\n b)\n", "318:x@1", "TRACE(a,\n b)\n\n",
       "a.c(1): WARNING[1019]: EOF reached while trying to match ignore code rule:\"TRACE=;\"\n\n"},
      {"KEY (x) --> ;\n", "a\nKEY", "318:a@1", "KEY\n",
       "a.c(2): WARNING[1019]: EOF reached while trying to match ignore code rule:\"KEY (x)=;\"\n\n"},
      // The rolled-back first rule leaves its text for the second one.
      {"K (a) --> ;\nK --> ;\n", "K (b) /* c */\n", "", "K (b) /* c */\n\n",
       "a.c(1): WARNING[1019]: EOF reached while trying to match ignore code rule:\"K=;\"\n\n"},
      {"K --> ;\n", "K \"a;\n", "", "K \"a;\n\n",
       "a.c(1): WARNING[1019]: EOF reached while trying to match ignore code rule:\"K=;\"\n\n"},
  };
  for (const EofCase& c : cases) {
    SCOPED_TRACE(c.source);
    MatchRun run(c.rules, c.source);
    ASSERT_GE(run.tokens.size(), 2u);
    const Token& rest = run.tokens[run.tokens.size() - 2];
    EXPECT_EQ(rest.code, TOKEN_VERBATIM);
    EXPECT_EQ(rest.text, c.output);
    run.tokens.erase(run.tokens.end() - 2);
    EXPECT_EQ(run.Shown(), c.shown);
    EXPECT_EQ(run.tokens.back(), (Token{TOKEN_END, "", run.tokens.back().line, run.tokens.back().indent}));
    EXPECT_EQ(run.messages, c.messages);
  }
}

}  // namespace
}  // namespace vrinst
