/*
 * Checks how TokenReader turns scanner output into tokens, argument lists and text that can be
 * given back. SplitArguments is static and works on ready-made tokens; the other tests share a
 * fixture that joins a real Scanner, a TokenReader and a string input. Each of those calls Open
 * first, reads through the reader, then compares the tokens and, where it matters, the scanner's
 * counters. Reading ahead is the recurring theme: what is given back must come out again as the
 * same tokens, with line numbers counted once.
 */
#include "lexer/token_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer/input_source.h"
#include "lexer/token_codes.h"

namespace vrinst {
namespace {

using Tokens = std::vector<std::string>;

// Tokens are joined with their blanks kept, and only the bracket kind that opened the outermost
// group is counted until it closes. So in [ a ( , ] the ( is plain text, the comma is protected
// and ] ends the group.
TEST(SplitArguments, CutsAtTopLevelCommasOnly) {
  struct Case {
    Tokens tokens;
    Tokens arguments;
  };
  const Case cases[] = {
      // f( a, g(b, c), x[1,2] )
      {{" ", "a", ",", " ", "g", "(", "b", ",", " ", "c", ")", ",", " ", "x", "[", "1", ",", "2", "]", " "},
       {" a", " g(b, c)", " x[1,2] "}},
      {{""}, {""}},                                   // the group ()
      {{"a", ","}, {"a", ""}},                        // a trailing comma gives an empty argument
      {{"{", "a", ",", "b", "}"}, {"{a", "b}"}},      // braces do not protect
      {{"<", "a", ",", "b", ">"}, {"<a", "b>"}},      // nor do angle brackets
      {{"[", "a", "(", ",", "]"}, {"[a(,]"}},         // inside [ ] only brackets count
      {{"(", "[", ")", ",", "x"}, {"([)", "x"}},      // inside ( ) only parentheses count
      {{"(", "(", "a", ",", ")", ")", ",", "b"}, {"((a,))", "b"}},
  };
  for (const Case& c : cases) {
    Tokens arguments;
    EXPECT_TRUE(TokenReader::SplitArguments(c.tokens, arguments));
    EXPECT_EQ(arguments, c.arguments);
  }
}

TEST(SplitArguments, UnbalancedGroupFails) {
  Tokens arguments;
  // The first comma is at top level, but the ( after it never closes, so the whole split fails
  // even though one cut was possible.
  EXPECT_FALSE(TokenReader::SplitArguments({"a", ",", "(", "b", ",", "c"}, arguments));
  EXPECT_FALSE(TokenReader::SplitArguments({"[", "b"}, arguments));
}

// A reader over a real scanner reading a string.
class ReaderTest : public ::testing::Test {
 protected:
  // Can be called repeatedly in one test: the line number and depths are reset because the scanner
  // outlives each input. input_ owns the text and the scanner gets a bare pointer, so SetInput
  // must follow the replacement.
  void Open(const std::string& text, int language = LANGUAGE_CPP) {
    scanner_.SetLanguage(language);
    input_ = std::make_unique<StringInput>(text);
    scanner_.state.lineNumber = 1;
    scanner_.state.braceDepth = 0;
    scanner_.state.parenDepth = 0;
    scanner_.state.lineIndent.clear();
    scanner_.SetInput(input_.get());
  }
  // The next `count` tokens as "code:text".
  std::vector<std::string> Next(int count) {
    std::vector<std::string> got;
    // One string serves all calls, so the expected lists also require NextToken to replace the
    // text, not append to it.
    std::string text;
    for (int i = 0; i < count; ++i) {
      int code = reader_.NextToken(text);
      got.push_back(std::to_string(code) + ":" + text);
    }
    return got;
  }

  Scanner scanner_{LANGUAGE_CPP};
  // Bound to scanner_, which therefore has to be declared before it.
  TokenReader reader_{scanner_};
  std::unique_ptr<StringInput> input_;
};

// A hook that takes one name, reads the next token with it and returns both
// as one verbatim token; it notes every identifier it is offered.
class TakeOneName : public IdentifierHook {
 public:
  TakeOneName(TokenReader& reader, std::string name) : reader_(reader), name_(std::move(name)) {}
  bool TakeIdentifier(std::string& text, int& code) override {
    // Noted before the name test and before text grows, so refused names are listed too and a
    // taken one appears without its suffix.
    offered.push_back(text);
    if (text != name_) return false;
    std::string next;
    reader_.NextToken(next);
    text += next;
    code = TOKEN_VERBATIM;
    return true;
  }
  std::vector<std::string> offered;

 private:
  TokenReader& reader_;
  std::string name_;
};

TEST_F(ReaderTest, HooksSeeIdentifiersOnlyAndTheFirstThatTakesOneDecides) {
  TakeOneName ignore(reader_, "A");
  TakeOneName alias(reader_, "B");
  // The argument order is the order of asking: A stops at the first hook, B is refused there and
  // taken by the second, x is refused by both and stays an identifier.
  reader_.SetHooks(&ignore, &alias);
  Open("A(B x;");
  EXPECT_EQ(Next(4), (std::vector<std::string>{"335:A(", "335:B ", "318:x", "59:;"}));
  EXPECT_EQ(ignore.offered, (std::vector<std::string>{"A", "B", "x"}));
  // What the first hook took never reaches the second; blanks and
  // punctuation reach neither.
  EXPECT_EQ(alias.offered, (std::vector<std::string>{"B", "x"}));
}

TEST_F(ReaderTest, RollBackRereadsTheSameTokensWithoutTouchingCounters) {
  Open("\n  foo(x) bar");
  std::string ws;
  std::string text;
  ASSERT_EQ(reader_.SkipWhiteSpace(ws, text), TOKEN_IDENTIFIER);
  EXPECT_EQ(ws, "\n  ");
  EXPECT_EQ(text, "foo");
  std::string rest;
  std::string stop;
  ASSERT_EQ(reader_.ReadUntilToken(rest, ')', stop), ')');
  EXPECT_EQ(rest, "(x");
  EXPECT_EQ(stop, ")");
  ScanSnapshot after = scanner_.TakeSnapshot();
  EXPECT_EQ(after.lineNumber, 2);

  // Joined in reading order; stop is added separately because ReadUntilToken leaves the stopping
  // token out of rest.
  reader_.RollBack(ws + text + rest + stop);
  ScanSnapshot rolled = scanner_.TakeSnapshot();
  EXPECT_EQ(rolled.lineNumber, after.lineNumber);
  EXPECT_EQ(rolled.parenDepth, after.parenDepth);
  EXPECT_EQ(Next(6), (std::vector<std::string>{"319:\n", "319:  ", "318:foo", "40:(", "318:x", "41:)"}));
}

TEST_F(ReaderTest, RollBackKeepsEveryByteValue) {
  Open("x");
  // Both middle bytes are negative where char is signed; 0xff widened that way would be -1, the
  // usual end-of-file value.
  std::string bytes = "a\xff\x80z";
  reader_.RollBack(bytes);
  std::string got;
  for (int i = 0; i < 4; ++i) got += static_cast<char>(scanner_.ReadChar());
  EXPECT_EQ(got, bytes);
}

TEST_F(ReaderTest, ReadUntilTokenStopsAtTheEndOfInput) {
  Open("a b");
  std::string collected;
  std::string text;
  EXPECT_EQ(reader_.ReadUntilToken(collected, ';', text), TOKEN_END);
  // The line feed is not in the source: the input delivers one after the last character.
  EXPECT_EQ(collected, "a b\n");
  EXPECT_EQ(text, "");
}

TEST_F(ReaderTest, ReadParenGroup) {
  struct Case {
    std::string source;
    bool ok;
    std::string whiteSpace;
    Tokens tokens;
  };
  const Case cases[] = {
      {"  x", false, "  ", {"x"}},
      {"(a)", true, "", {"a"}},
      {"( )", true, "", {" "}},
      {"()", true, "", {""}},
      {" (a, (b))", true, " ", {"a", ",", " ", "(", "b", ")"}},
      {"(a", false, "", {"a", "\n"}},
  };
  // A failed read still hands over what it consumed: the blanks and the x that was no parenthesis,
  // or the tokens up to the end of input.
  for (const Case& c : cases) {
    Open(c.source);
    std::string ws;
    Tokens tokens;
    EXPECT_EQ(reader_.ReadParenGroup(ws, tokens), c.ok) << c.source;
    EXPECT_EQ(ws, c.whiteSpace) << c.source;
    EXPECT_EQ(tokens, c.tokens) << c.source;
  }
}

TEST_F(ReaderTest, ConstructorCallGivesBackIndentAndFirstToken) {
  Open("\n  super(x);\n    int y;", LANGUAGE_JAVA);
  std::string call;
  ASSERT_TRUE(reader_.ReadConstructorCall(call));
  EXPECT_EQ(call, "\n  super(x);\n    ");
  ScanSnapshot s = scanner_.TakeSnapshot();
  EXPECT_EQ(s.lineNumber, 3);
  EXPECT_EQ(s.parenDepth, 0);
  EXPECT_EQ(scanner_.state.lineIndent, "    ");
  // The last indent is in call and is also read again, but its line feed is not, so the line
  // number stays 3.
  EXPECT_EQ(Next(2), (std::vector<std::string>{"319:    ", "324:int"}));
  EXPECT_EQ(scanner_.TakeSnapshot().lineNumber, 3);
}

TEST_F(ReaderTest, ConstructorCallLooksAtTheFirstTokenOnly) {
  Open(" this.x = 1; y", LANGUAGE_JAVA);
  std::string call;
  ASSERT_TRUE(reader_.ReadConstructorCall(call));
  EXPECT_EQ(call, " this.x = 1; ");
}

TEST_F(ReaderTest, NoConstructorCallRestoresEverything) {
  Open("\n   int y; }", LANGUAGE_JAVA);
  // Differs from the three blanks in the source, so an indent left over from scanning ahead would
  // show.
  scanner_.state.lineIndent = "  ";
  std::string call;
  EXPECT_FALSE(reader_.ReadConstructorCall(call));
  EXPECT_EQ(scanner_.state.lineIndent, "  ");
  ScanSnapshot s = scanner_.TakeSnapshot();
  // Back to 1 because the line feed is given back too and will be counted when read again.
  EXPECT_EQ(s.lineNumber, 1);
  EXPECT_EQ(Next(3), (std::vector<std::string>{"319:\n", "319:   ", "324:int"}));
}

TEST_F(ReaderTest, NoConstructorCallAtTheEndKeepsTheBlanks) {
  Open("  ", LANGUAGE_JAVA);
  std::string call;
  EXPECT_FALSE(reader_.ReadConstructorCall(call));
  EXPECT_EQ(scanner_.TakeSnapshot().lineNumber, 1);
  EXPECT_EQ(Next(3), (std::vector<std::string>{"319:  ", "319:\n", "0:"}));
}

}  // namespace
}  // namespace vrinst
