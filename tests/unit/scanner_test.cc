/*
 * Tests the scanner by feeding it short sources and comparing the codes and texts of the tokens
 * that come back. An in-memory input goes to SetInput, ScanToken is called until TOKEN_END, and
 * each token's text is copied before the next call. Table-driven cases cover token rules per
 * language, while the later tests watch what outlives a token: the counters and indent in the
 * scanner's state, calls to the client, pushed-back text and changes of input. Expected lists
 * depend on the scanner adding one newline at the end of an input, even when the source already
 * ends with one.
 */
#include "lexer/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lexer/token_codes.h"

namespace vrinst {
namespace {

// Owns a copy of the text, so a list of tokens can be kept while the scanner moves on. Equality
// needs both code and text to match, which tells `class` the keyword from `class` the identifier.
struct Tok {
  int code;
  std::string text;
  bool operator==(const Tok& o) const { return code == o.code && text == o.text; }
};

// GoogleTest prints tokens through this when a comparison fails. Newline, carriage return, tab and
// NUL are escaped so that a mismatch in blanks is visible; other bytes, such as 0xff, go out
// unchanged.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  std::string shown;
  for (char c : t.text) {
    if (c == '\n') shown += "\\n";
    else if (c == '\r') shown += "\\r";
    else if (c == '\t') shown += "\\t";
    else if (c == '\0') shown += "\\0";
    else shown += c;
  }
  return os << "{" << t.code << ", \"" << shown << "\"}";
}

// Hands out at most `chunk` bytes per read, to put refill boundaries
// everywhere inside tokens.
class ChunkedInput : public InputSource {
 public:
  ChunkedInput(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  long Read(char* buffer, std::size_t size) override {
    // The smallest of the room offered, the chunk and what is left. With "abcde" and a chunk of 3
    // the reads give 3, 2 and then 0, and that 0 is how the end is reported, so a chunk must be at
    // least 1.
    std::size_t n = std::min({size, chunk_, text_.size() - position_});
    std::memcpy(buffer, text_.data() + position_, n);
    position_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

class FailingInput : public InputSource {
 public:
  // A negative result means a failed read, as opposed to the 0 that ChunkedInput gives at its end.
  long Read(char*, std::size_t) override { return -1; }
};

// Writes every call as a string into one list, so a test can check the order of calls across
// methods as well as their arguments.
class FakeClient : public ScannerClient {
 public:
  void EchoDirective(std::string_view text, bool textFirst) override {
    // The sign records textFirst: "echo+ " for true, "echo- " for false.
    calls.push_back(std::string(textFirst ? "echo+ " : "echo- ") + std::string(text));
  }
  void EnsureFileBeginning() override { calls.push_back("begin"); }
  void TrackPreprocessorDirective(int code) override { calls.push_back("track " + std::to_string(code)); }
  std::vector<std::string> calls;
};

// Scans to the end of the input; code 0 is not listed.
std::vector<Tok> ScanAll(Scanner& scanner) {
  std::vector<Tok> tokens;
  for (int code; (code = scanner.ScanToken()) != TOKEN_END;) {
    // The text is copied at once because the next ScanToken moves the scanner on to another token.
    tokens.push_back({code, std::string(scanner.Text())});
    if (tokens.size() > 100000) break;  // a runaway scanner fails the test instead of hanging
  }
  return tokens;
}

// Uses a new scanner for each call, so depths, line number and indent from one source can't leak
// into the next. The input is a local that the scanner reaches by pointer, so scanning has to
// finish before this returns.
std::vector<Tok> Scan(const std::string& source, int language, std::size_t chunk = 8192) {
  Scanner scanner(language);
  ChunkedInput input(source, chunk);
  scanner.SetInput(&input);
  return ScanAll(scanner);
}

// Also stands for the newline the scanner adds at the end, which is why most expected lists finish
// with it: "x" gives x and NL, "x\n" gives x, NL and NL.
const Tok NL{TOKEN_BLANK, "\n"};
const Tok SP{TOKEN_BLANK, " "};
// Takes a C string, so the text would be cut at a NUL byte; a token holding one has to be built
// from a std::string with an explicit length.
Tok Id(const char* text) { return {TOKEN_IDENTIFIER, text}; }

// The source is a std::string rather than a pointer so that it can carry a NUL byte. The name
// becomes part of a test name, so it must be unique and made of letters, digits and underscores.
struct Case {
  const char* name;
  int language;
  std::string source;
  std::vector<Tok> expected;
};

// Names the case in test reports instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ScannerTokens : public ::testing::TestWithParam<Case> {};

TEST_P(ScannerTokens, GivesTheTokens) {
  const Case& c = GetParam();
  EXPECT_EQ(Scan(c.source, c.language), c.expected);
  // One byte per read must give the same tokens.
  EXPECT_EQ(Scan(c.source, c.language, 1), c.expected) << "with one-byte reads";
}

// Must stay below NL and SP: objects of one source file are initialised in order of definition,
// and these entries copy both. `?\?` is just two question marks, written so that the compiler of
// this test can't take them for a trigraph. Single characters carry their own signed value as
// code, so byte 0x80 is expected as -128, and a digraph or trigraph has the code of the character
// it means but keeps its spelling. An open comment or directive swallows the added newline:
// "a/b//c" ends in "//c\n" with no NL after it.
const Case kCases[] = {
    {"KeywordsNeedExactSpelling", LANGUAGE_CPP, "if iff If if2 if::x",
     {{TOKEN_IF, "if"}, SP, Id("iff"), SP, Id("If"), SP, Id("if2"), SP, Id("if::x"), NL}},
    {"JavaClassLiteral", LANGUAGE_JAVA, "x.class; class Foo",
     {Id("x"), {'.', "."}, Id("class"), {';', ";"}, SP, {TOKEN_CLASS, "class"}, SP, Id("Foo"), NL}},
    {"JavaClassesIsNoLiteral", LANGUAGE_JAVA, "a.classes a.class$ class",
     {Id("a"), {'.', "."}, Id("classes"), SP, Id("a"), {'.', "."}, Id("class$"), SP, {TOKEN_CLASS, "class"}, NL}},
    {"CppClassAfterDot", LANGUAGE_CPP, "x.class;", {Id("x"), {'.', "."}, {TOKEN_CLASS, "class"}, {';', ";"}, NL}},
    {"QualifiedNames", LANGUAGE_CPP, "~Base ::g A::B::f ns::vector A::~A A:: 123abc",
     {Id("~Base"), SP, Id("::g"), SP, Id("A::B::f"), SP, Id("ns::vector"), SP, Id("A::~A"), SP, Id("A::"), SP,
      Id("123abc"), NL}},
    // At most two joints, the first right after the first character.
    {"JointsAreLimited", LANGUAGE_CPP, "a::b::c::d Foo::Bar::baz",
     {Id("a::b::c"), Id("::d"), SP, Id("Foo::Bar"), Id("::baz"), NL}},
    {"ComplementAndSpacedColons", LANGUAGE_C, "a = ~b; ~ b; a :: b",
     {Id("a"), SP, {'=', "="}, SP, Id("~b"), {';', ";"}, SP, {'~', "~"}, SP, Id("b"), {';', ";"}, SP, Id("a"), SP,
      {':', ":"}, {':', ":"}, SP, Id("b"), NL}},
    {"Numbers", LANGUAGE_C, "1.5 0x1F 1e5", {Id("1"), {'.', "."}, Id("5"), SP, Id("0x1F"), SP, Id("1e5"), NL}},
    {"DigitSeparators", LANGUAGE_CPP, "1'000'000 0xaaaa'aaaaLL 'a'",
     {Id("1'000'000"), SP, Id("0xaaaa'aaaaLL"), SP, {TOKEN_CHARACTER, "'a'"}, NL}},
    {"NoDigitSeparatorsInJava", LANGUAGE_JAVA, "1'0'", {Id("1"), {TOKEN_CHARACTER, "'0'"}, NL}},
    {"DigraphBeforeColon", LANGUAGE_CPP, "<::", {{'[', "<:"}, {':', ":"}, NL}},
    {"NoDigraphsOrTrigraphsInJava", LANGUAGE_JAVA, "a<%b%>c<:d:>e%:f?\?>",
     {Id("a"), {'<', "<"}, {'%', "%"}, Id("b"), {'%', "%"}, {'>', ">"}, Id("c"), {'<', "<"}, {':', ":"}, Id("d"),
      {':', ":"}, {'>', ">"}, Id("e"), {'%', "%"}, {':', ":"}, Id("f"), {'?', "?"}, {'?', "?"}, {'>', ">"}, NL}},
    {"TrigraphsAndDigraphsKeepTheirText", LANGUAGE_C, "?\?(?\?/?\?)?\?'?\?!?\?<?\?>?\?-<::><%%>?\?x",
     {{'[', "?\?("}, {'\\', "?\?/"}, {']', "?\?)"}, {'^', "?\?'"}, {'|', "?\?!"}, {'{', "?\?<"}, {'}', "?\?>"}, {'~', "?\?-"},
      {'[', "<:"}, {']', ":>"}, {'{', "<%"}, {'}', "%>"}, {'?', "?"}, {'?', "?"}, Id("x"), NL}},
    {"Literals", LANGUAGE_C, "\"a\\\"b\" 'c' '\\'' \"x\\\ny\" \"\"",
     {{TOKEN_STRING, "\"a\\\"b\""}, SP, {TOKEN_CHARACTER, "'c'"}, SP, {TOKEN_CHARACTER, "'\\''"}, SP,
      {TOKEN_STRING, "\"x\\\ny\""}, SP, {TOKEN_STRING, "\"\""}, NL}},
    {"LiteralOverLines", LANGUAGE_C, "'a\nb' \"c\nd\"",
     {{TOKEN_CHARACTER, "'a\nb'"}, SP, {TOKEN_STRING, "\"c\nd\""}, NL}},
    // A backslash before a newline escapes nothing in a character literal.
    {"CharacterBackslashNewline", LANGUAGE_C, "'\\\n'", {{'\'', "'"}, {'\\', "\\"}, NL, {'\'', "'"}, NL}},
    {"UnterminatedQuotes", LANGUAGE_C, "x = \"abc", {Id("x"), SP, {'=', "="}, SP, {'"', "\""}, Id("abc"), NL}},
    {"LoneApostrophe", LANGUAGE_C, "a'", {Id("a"), {'\'', "'"}, NL}},
    {"Crlf", LANGUAGE_C, "a\r\n// c\r\n\"s\r\n\"\r",
     {Id("a"), NL, {TOKEN_BLANK, "// c\r\n"}, {TOKEN_STRING, "\"s\r\n\""}, NL}},
    {"EmptyFile", LANGUAGE_C, "", {NL}},
    {"NoFinalNewline", LANGUAGE_C, "x", {Id("x"), NL}},
    {"FinalNewline", LANGUAGE_C, "x\n", {Id("x"), NL, NL}},
    {"Blanks", LANGUAGE_C, " \t x", {{TOKEN_BLANK, " \t "}, Id("x"), NL}},
    {"BlockComments", LANGUAGE_C, "/* a\n b */x/*/ x */y/**/z/***/",
     {{TOKEN_BLANK, "/* a\n b */"}, Id("x"), {TOKEN_BLANK, "/*/ x */"}, Id("y"), {TOKEN_BLANK, "/**/"}, Id("z"),
      {TOKEN_BLANK, "/***/"}, NL}},
    {"UnterminatedBlockComment", LANGUAGE_C, "x /* abc", {Id("x"), SP, {TOKEN_BLANK, "/* abc\n"}}},
    {"Slashes", LANGUAGE_C, "a/b//c", {Id("a"), {'/', "/"}, Id("b"), {TOKEN_BLANK, "//c\n"}}},
    {"HighBytesAreSigned", LANGUAGE_C, "\x80\xff,\x01@", {{-128, "\x80"}, {-1, "\xff"}, {',', ","}, {1, "\x01"}, {'@', "@"}, NL}},
    {"NulIsVerbatim", LANGUAGE_C, std::string("a\0b", 3), {Id("a"), {TOKEN_VERBATIM, std::string(1, '\0')}, Id("b"), NL}},
    {"IncludeLead", LANGUAGE_C, "#  include <x.h>\nint",
     {{TOKEN_BLANK, "#  "}, {TOKEN_DIRECTIVE, "include <x.h>\n"}, {TOKEN_TYPE_WORD, "int"}, NL}},
    {"EndifOnlyTheWord", LANGUAGE_C, "#endif // done\n",
     {{TOKEN_BLANK, "#"}, {TOKEN_PP_ENDIF, "endif"}, SP, {TOKEN_BLANK, "// done\n"}, NL}},
    {"ConditionalLines", LANGUAGE_C, "#ifdef A\n#elif B\n# else\n#ifndef C\n#if D\n",
     {{TOKEN_BLANK, "#"}, {TOKEN_PP_IF, "ifdef A\n"}, {TOKEN_BLANK, "#"}, {TOKEN_PP_ELIF, "elif B\n"},
      {TOKEN_BLANK, "# "}, {TOKEN_PP_ELSE, "else\n"}, {TOKEN_BLANK, "#"}, {TOKEN_PP_IF, "ifndef C\n"},
      {TOKEN_BLANK, "#"}, {TOKEN_PP_IF, "if D\n"}, NL}},
    {"ContinuedDefine", LANGUAGE_C, "#define A(x) \\\n  x + \\ \t\n  1\nA",
     {{TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "define A(x) \\\n  x + \\ \t\n  1\n"}, Id("A"), NL}},
    {"BackslashCrDoesNotContinue", LANGUAGE_C, "#define A \\\r\nB",
     {{TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "define A \\\r\n"}, Id("B"), NL}},
    // The added newline ends the last continued line.
    {"DefineContinuedAtEnd", LANGUAGE_C, "#define A \\", {{TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "define A \\\n"}}},
    {"OtherDirectives", LANGUAGE_C, "#line 5 \"a.c\"\n# 1 \"x\"\n#\n#warning w\n#undef U\n#pragma once\n",
     {{TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "line 5 \"a.c\"\n"}, {TOKEN_BLANK, "# "}, {TOKEN_DIRECTIVE, "1 \"x\"\n"},
      {TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "\n"}, {TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "warning w\n"},
      {TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "undef U\n"}, {TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "pragma once\n"}, NL}},
    {"OtherLeads", LANGUAGE_C, "%:include <a>\n?\?=if A\n#/* c */ define X\n#/x\n",
     {{TOKEN_BLANK, "%:"}, {TOKEN_DIRECTIVE, "include <a>\n"}, {TOKEN_BLANK, "?\?="}, {TOKEN_PP_IF, "if A\n"},
      {TOKEN_BLANK, "#/* c */ "}, {TOKEN_DIRECTIVE, "define X\n"}, {TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "/x\n"}, NL}},
    // A comment of the lead is the lead's to its end, over lines too.
    {"LeadCommentOverLines", LANGUAGE_C, "# /* a\nb */ define X\ny",
     {{TOKEN_BLANK, "# /* a\nb */ "}, {TOKEN_DIRECTIVE, "define X\n"}, Id("y"), NL}},
    {"DirectiveMidLine", LANGUAGE_C, "x #error e\ny",
     {Id("x"), SP, {TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "error e\n"}, Id("y"), NL}},
    {"ImportDirective", LANGUAGE_C, "#import <a>\n", {{TOKEN_BLANK, "#"}, {TOKEN_DIRECTIVE, "import <a>\n"}, NL}},
};

// Names each test after its case, as in Cases/ScannerTokens.GivesTheTokens/Crlf, so a single case
// can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, ScannerTokens, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Checks that the same word may be a keyword in one language and something else in another, by
// scanning every word alone in all three.
TEST(Scanner, KeywordCodesPerLanguage) {
  struct Row {
    const char* word;
    int c, cpp, java;
  };
  // Codes written as plain numbers are compared as such, so renumbering them in the scanner makes
  // these rows fail.
  const Row rows[] = {
      {"if", TOKEN_IF, TOKEN_IF, TOKEN_IF},
      {"try", 318, TOKEN_TRY, TOKEN_TRY},
      {"catch", 318, TOKEN_CATCH, TOKEN_CATCH},
      {"throw", 318, TOKEN_THROW, TOKEN_THROW},
      {"class", 318, TOKEN_CLASS, TOKEN_CLASS},
      {"namespace", 318, TOKEN_NAMESPACE, 318},
      {"union", 318, TOKEN_UNION, 318},
      {"struct", TOKEN_STRUCT, TOKEN_STRUCT, 318},
      {"finally", 318, 318, TOKEN_FINALLY},
      {"synchronized", 318, 318, TOKEN_SYNCHRONIZED},
      {"package", 318, 318, TOKEN_PACKAGE},
      {"operator", 318, TOKEN_OPERATOR, 318},
      {"template", 318, TOKEN_TEMPLATE, 318},
      {"unsigned", 324, 324, 318},
      {"bool", 318, 324, 318},
      {"public", 318, 324, 324},
      {"virtual", 318, 324, 318},
      {"enum", 324, 324, 318},
      {"register", 324, 324, 318},
      {"else", TOKEN_ELSE, TOKEN_ELSE, TOKEN_ELSE},
      {"continue", TOKEN_CONTINUE, TOKEN_CONTINUE, TOKEN_CONTINUE},
      {"default", TOKEN_DEFAULT, TOKEN_DEFAULT, TOKEN_DEFAULT},
      {"extern", TOKEN_EXTERN, TOKEN_EXTERN, 318},
      {"static", TOKEN_STATIC, TOKEN_STATIC, TOKEN_STATIC},
      {"auto", 318, 318, 318},
      {"boolean", 318, 318, 318},
  };
  for (const Row& row : rows) {
    // Indexed by the language number, so the order C, C++, Java has to agree with the values 0, 1
    // and 2.
    const int codes[3] = {row.c, row.cpp, row.java};
    for (int language = 0; language < 3; ++language) {
      auto tokens = Scan(row.word, language);
      // The word and the added newline. An assertion rather than an expectation, because tokens[0]
      // is read next and an empty list would be out of range.
      ASSERT_EQ(tokens.size(), 2u);
      EXPECT_EQ(tokens[0], (Tok{codes[language], row.word})) << row.word << " in language " << language;
    }
  }
}

TEST(Scanner, CountersFollowTheText) {
  Scanner scanner(LANGUAGE_CPP);
  // Parentheses open and close once, giving 0. Braces open three times, as `{`, `<%` and the
  // trigraph, and close once, giving 2. The newlines sit in plain text, a character literal, a
  // continued string, a block comment and a line comment, so each kind of token has to count its
  // own.
  StringInput input("({<%?\?<)}\n'a\nb' \"c\\\nd\" /* e\nf */ // g\n");
  scanner.SetInput(&input);
  ScanAll(scanner);
  EXPECT_EQ(scanner.state.parenDepth, 0);
  EXPECT_EQ(scanner.state.braceDepth, 2);
  EXPECT_EQ(scanner.state.lineNumber, 7);  // 5 newlines in the text and the added one

  Scanner depths(LANGUAGE_C);
  // Three spellings of a closing brace and one parenthesis with nothing open: the depths go below
  // zero instead of stopping there.
  StringInput closing("}%>?\?>)");
  depths.SetInput(&closing);
  ScanAll(depths);
  EXPECT_EQ(depths.state.braceDepth, -3);
  EXPECT_EQ(depths.state.parenDepth, -1);
}

TEST(Scanner, LineIndentIsTheFirstBlankRunOfTheLine) {
  Scanner scanner(LANGUAGE_C);
  StringInput input("  a \tb\nx  y z\n// c\n\tw");
  scanner.SetInput(&input);
  std::vector<std::string> indents;
  for (int code; (code = scanner.ScanToken()) != TOKEN_END;) {
    if (code == TOKEN_IDENTIFIER) indents.push_back(scanner.state.lineIndent);
  }
  // In order a, b, x, y, z, w. The " \t" before b doesn't replace the two spaces that began its
  // line. The second line starts without a blank, so x sees an empty indent, and the two spaces
  // after it then become the indent for y and z.
  EXPECT_EQ(indents, (std::vector<std::string>{"  ", "  ", "", "  ", "  ", "\t"}));
  EXPECT_EQ(scanner.state.lineIndent, "");  // after the added newline
}

// Runs the same seven directives with captureMode off and on. The tokens, the line number and the
// final directiveState must not depend on the mode; only the calls to the client do.
TEST(Scanner, DirectivesReachTheClient) {
  const std::string source = "#  include <x.h>\n#define X 1\n#if X\n#else\n#elif Y\n#endif\n#line 3\n";
  for (bool capture : {false, true}) {
    Scanner scanner(LANGUAGE_C);
    FakeClient client;
    scanner.SetClient(&client);
    scanner.state.captureMode = capture;
    StringInput input(source);
    scanner.SetInput(&input);
    std::vector<Tok> tokens = ScanAll(scanner);
    // Each directive comes as two tokens, the `#` with its blanks and then the rest, so the first
    // two directives are at indexes 1 and 3.
    EXPECT_EQ(tokens[1], (Tok{TOKEN_DIRECTIVE, "include <x.h>\n"}));
    EXPECT_EQ(tokens[3], (Tok{TOKEN_DIRECTIVE, "define X 1\n"}));
    std::vector<std::string> expected;
    if (capture) {
      // In look-ahead only the file-beginning block is ensured.
      expected.assign(7, "begin");
    } else {
      // Every directive first ensures the file beginning and then makes one call of its own:
      // conditionals are tracked by code, the others echoed with their text. Only the include is
      // echoed with textFirst set.
      expected = {"begin",     "echo+ include <x.h>\n", "begin",     "echo- define X 1\n", "begin",
                  "track 327", "begin",                 "track 328", "begin",              "track 329",
                  "begin",     "track 330",             "begin",     "echo- line 3\n"};
    }
    EXPECT_EQ(client.calls, expected) << "captureMode " << capture;
    // Starting from 1, seven newlines in the source and the added one.
    EXPECT_EQ(scanner.state.lineNumber, 9);
    EXPECT_FALSE(scanner.state.directiveState);
  }
}

TEST(Scanner, LineCountsOfDirectives) {
  Scanner scanner(LANGUAGE_C);
  StringInput input("#define A \\\n  b \\\n  c\n#endif // x\n");
  scanner.SetInput(&input);
  std::vector<int> lines;
  for (int code; (code = scanner.ScanToken()) != TOKEN_END;) {
    // Read after the token is scanned, so the number already includes the newlines inside that
    // token.
    if (code != TOKEN_BLANK) lines.push_back(scanner.state.lineNumber);
  }
  // The continued define counts its three lines; endif counts none itself.
  EXPECT_EQ(lines, (std::vector<int>{4, 4}));
  // From 4, the newline taken by the `// x` comment makes 5 and the added one 6.
  EXPECT_EQ(scanner.state.lineNumber, 6);
}

TEST(Scanner, JavaCountsALoneCarriageReturnAsALineEnd) {
  // The lines of each identifier as javac counts them.  C and C++ count
  // line feeds only, and drop every carriage return.
  const std::string source = "a\rb\r\r\nc // d\re\n/* f\r\r\n */ g\r\n\"h\" i";
  struct Row {
    int language;
    std::vector<int> lines;
    std::vector<Tok> tokens;
  };
  const Row rows[] = {
      {LANGUAGE_JAVA,
       {1, 2, 4, 5, 8, 9, 9},
       {Id("a"), {TOKEN_BLANK, "\r"}, Id("b"), {TOKEN_BLANK, "\r"}, {TOKEN_BLANK, "\r"}, NL, Id("c"),
        {TOKEN_BLANK, " "}, {TOKEN_BLANK, "// d\r"}, Id("e"), NL, {TOKEN_BLANK, "/* f\r\r\n */"},
        {TOKEN_BLANK, " "}, Id("g"), {TOKEN_BLANK, "\r"}, NL, {TOKEN_STRING, "\"h\""}, {TOKEN_BLANK, " "},
        Id("i"), NL}},
      {LANGUAGE_C,
       {1, 1, 2, 4, 5, 5},
       {Id("a"), Id("b"), NL, Id("c"), {TOKEN_BLANK, " "}, {TOKEN_BLANK, "// d\re\n"},
        {TOKEN_BLANK, "/* f\r\r\n */"}, {TOKEN_BLANK, " "}, Id("g"), NL, {TOKEN_STRING, "\"h\""},
        {TOKEN_BLANK, " "}, Id("i"), NL}},
  };
  for (const Row& row : rows) {
    Scanner scanner(row.language);
    StringInput input(source);
    scanner.SetInput(&input);
    std::vector<int> lines;
    std::vector<Tok> tokens;
    for (int code; (code = scanner.ScanToken()) != TOKEN_END;) {
      tokens.push_back({code, std::string(scanner.Text())});
      // Identifiers and the string hold no line end here, so the number seen after them is that of
      // the line they stand on.
      if (code == TOKEN_IDENTIFIER || code == TOKEN_STRING) lines.push_back(scanner.state.lineNumber);
    }
    EXPECT_EQ(tokens, row.tokens) << "language " << row.language;
    EXPECT_EQ(lines, row.lines) << "language " << row.language;
  }
}

// Mirrors the scanner only for carriage returns between C and C++ tokens. Comments and literals
// keep theirs and Java returns them as blanks, so a snippet with one in those places would fail
// the comparison below.
std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Shows that no character is lost, doubled or moved between tokens: the joined texts must give
// back the source plus the added newline. This holds for leads, directives and blanks too, since
// they all come back as tokens.
TEST(Scanner, TextsConcatenateToTheInput) {
  struct Snippet {
    int language;
    std::string source;
  };
  const Snippet snippets[] = {
      {LANGUAGE_C,
       "#include <stdio.h>\n#define MAX(a, b) \\\n  ((a) > (b) ? (a) : (b))\n"
       "/* counts\n   things */\nstatic int count(const char *s) {\r\n"
       "  int n = 0; // chars\n  while (*s != '\\0') { if (*s++ == '\\'') n++; }\n"
       "  printf(\"%d\\n\", n);\r\n  return n ?\?! 0;\n}\n"},
      {LANGUAGE_CPP,
       "namespace ns {\ntemplate <class T> class Box : public Base {\n public:\n  ~Box() {}\n"
       "  T& operator[](int i) { return v_[i]; }\n  static const char* k = \"a\\\"b\";\n};\n}\n"
       "int ns::Box<int>::f() try { throw 1; } catch (...) { return A::B::c; }\n#endif\n"},
      {LANGUAGE_JAVA,
       "package a.b;\nimport java.util.List;\n\npublic class Main {\n  public static void main(String[] args) {\n"
       "    synchronized (Main.class) {\n      try { f(); } finally { g(); }\n    }\n"
       "    char c = '\\u0041'; String s = \"x\";\n  }\n}"},
  };
  for (const Snippet& snippet : snippets) {
    // Three bytes per read puts refills inside keywords, literals and comments; 8192 takes each
    // snippet in one piece.
    for (std::size_t chunk : {std::size_t{8192}, std::size_t{3}}) {
      std::string joined;
      for (const Tok& t : Scan(snippet.source, snippet.language, chunk)) joined += t.text;
      EXPECT_EQ(joined, WithoutCarriageReturns(snippet.source) + "\n") << "language " << snippet.language;
    }
  }
}

TEST(Scanner, PushedBackTextIsReadAgain) {
  std::string big;
  // The running number makes every line different, so a lost or swapped stretch can't go
  // unnoticed. The 0xff byte checks that a high byte isn't mistaken for the -1 that marks the end.
  for (int i = 0; big.size() < 200 * 1024; ++i) big += "word" + std::to_string(i) + " \xff{\n";
  Scanner scanner(LANGUAGE_C);
  StringInput input("head tail");
  scanner.SetInput(&input);
  ASSERT_EQ(scanner.ScanToken(), TOKEN_IDENTIFIER);
  // Pushed back after "head" was consumed, so this text has to come before the unread " tail".
  scanner.PushBackText(big);
  std::string read;
  for (std::size_t i = 0; i < big.size(); ++i) read.push_back(static_cast<char>(scanner.ReadChar()));
  EXPECT_EQ(read, big);

  // Given back one character at a time, last first, then re-scanned.
  for (std::size_t i = big.size(); i-- > 0;) scanner.PushBackChar(static_cast<unsigned char>(big[i]));
  std::string joined;
  for (int code; (code = scanner.ScanToken()) != TOKEN_END;) joined += scanner.Text();
  EXPECT_EQ(joined, big + " tail\n");
}

// Raw reads see the same characters as scanning, the added newline included, but leave the
// counters alone: after `{` and a newline the brace depth is still 0 and the line still 1.
TEST(Scanner, ReadCharBypassesTheRules) {
  Scanner scanner(LANGUAGE_C);
  StringInput input("{\xff");
  scanner.SetInput(&input);
  EXPECT_EQ(scanner.ReadChar(), '{');
  // High bytes come back as 0 to 255, unlike token codes, where 0xff is -1; here -1 is kept for
  // the end.
  EXPECT_EQ(scanner.ReadChar(), 255);
  EXPECT_EQ(scanner.ReadChar(), '\n');
  EXPECT_EQ(scanner.ReadChar(), -1);
  EXPECT_EQ(scanner.state.braceDepth, 0);
  EXPECT_EQ(scanner.state.lineNumber, 1);
  // Text can still be pushed back after the end was reached. It is scanned as usual, and no second
  // newline is added behind it.
  scanner.PushBackChar('x');
  EXPECT_EQ(scanner.ScanToken(), TOKEN_IDENTIFIER);
  EXPECT_EQ(scanner.Text(), "x");
  EXPECT_EQ(scanner.ScanToken(), TOKEN_END);
}

// One scanner takes several inputs in turn, and each gets its own added newline.
TEST(Scanner, FilesInARow) {
  Scanner scanner(LANGUAGE_C);
  StringInput first("a b");
  StringInput second("c");
  scanner.SetInput(&first);
  EXPECT_EQ(ScanAll(scanner), (std::vector<Tok>{Id("a"), SP, Id("b"), NL}));
  // The end stays the end: no further newline is added.
  EXPECT_EQ(scanner.ScanToken(), TOKEN_END);
  scanner.SetInput(&second);
  EXPECT_EQ(ScanAll(scanner), (std::vector<Tok>{Id("c"), NL}));

  // A new input drops what was left of the old one.
  StringInput third("x y z");
  StringInput fourth("w");
  scanner.SetInput(&third);
  scanner.ScanToken();
  // At the switch both the pushed-back "q" and the unread " y z" are pending, and neither may show
  // up before "w".
  scanner.PushBackText("q");
  scanner.SetInput(&fourth);
  EXPECT_EQ(ScanAll(scanner), (std::vector<Tok>{Id("w"), NL}));
}

TEST(Scanner, LongTokensAcrossRefills) {
  // At 100002 bytes the literal needs at least 13 reads of 8192, so the scanner has to hold a
  // token far longer than a single read.
  std::string literal = "\"" + std::string(100000, 'x') + "\"";
  // A long run of stars, of which only the last, right before the slash, closes the comment. The
  // scanner has to carry on through all the others, across refills.
  std::string comment = "/*" + std::string(50000, '*') + "/";
  std::string word(30000, 'w');
  auto tokens = Scan(literal + comment + word, LANGUAGE_C);
  EXPECT_EQ(tokens, (std::vector<Tok>{{TOKEN_STRING, literal}, {TOKEN_BLANK, comment}, Id(word.c_str()), NL}));
}

TEST(Scanner, ReadErrorIsFatal) {
  Scanner scanner(LANGUAGE_C);
  FailingInput input;
  scanner.SetInput(&input);
  // A try block instead of EXPECT_THROW, so that the message can be checked too. SetInput stands
  // outside it: the error is expected from the first ScanToken, and if none is thrown, FAIL ends
  // the test.
  try {
    scanner.ScanToken();
    FAIL() << "no error";
  } catch (const FatalScannerError& e) {
    EXPECT_STREQ(e.what(), "input in flex scanner failed");
  }
}

}  // namespace
}  // namespace vrinst
