// The alias expander on its own: what it reads of a call and hands to its
// client as a typed token, and what it gives back, with a fake client in
// place of the engine.
#include "alias/alias_macro.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lexer/input_source.h"
#include "lexer/token_codes.h"
#include "tests/unit/temp_path.h"

namespace vrinst {
namespace {

const char* const kAliases[] = {
    "IF_OK($$) | if",
    "FOR_RANGE(init, $$, step) | for",
    "SELECT($$) | switch",
    "SELECT_BLOCK($$) | switch{",
    "WHEN($$) | case:",
    "WHEN_LABEL($$) | case",
    "OTHERWISE | default:",
    "ON_ERROR($$) | catch",
    "DEFINE_FN(type, $$) | function",
    "BLOCK_BEGIN | {",
};

// Records each call; its token is the name followed by "<call>".  Its head
// tail reader reads up to '{' or ';' as the engine's does for plain heads.
class FakeClient : public AliasCallClient {
 public:
  explicit FakeClient(TokenReader& reader) : reader_(reader) {}
  int ReadFunctionHeadTail(std::string& out, std::string& stopText) override {
    for (;;) {
      int code = reader_.NextToken(stopText);
      if (code == '{' || code == ';' || code == TOKEN_END) return code;
      out += stopText;
    }
  }
  int InstrumentAliasCall(const AliasCall& call, std::string& text) override {
    calls.push_back(call);
    text += "<call>";
    return TOKEN_VERBATIM;
  }
  std::vector<AliasCall> calls;

 private:
  TokenReader& reader_;
};

// The table of kAliases, loaded once.
const CTableOfCorrespondence& Table() {
  static const std::unique_ptr<CTableOfCorrespondence> table = [] {
    std::string path = testing::UniqueTempPath("alias_macro_test", ".al");
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (const char* line : kAliases) std::fprintf(f, "%s\n", line);
    std::fclose(f);
    std::unique_ptr<CTableOfCorrespondence> loaded = GetAliasTable(path);
    std::remove(path.c_str());
    return loaded;
  }();
  return *table;
}

class AliasExpanderTest : public ::testing::Test {
 protected:
  AliasExpanderTest() { reader_.SetHooks(nullptr, &expander_); }
  ~AliasExpanderTest() override {
    std::fclose(messages_);
    std::free(messageBuffer_);
  }

  // The tokens of `source` other than blanks, as "code:text", with the
  // counters started afresh.
  std::vector<std::string> Tokens(const std::string& source, bool capture = false) {
    input_ = std::make_unique<StringInput>(source);
    scanner_.SetInput(input_.get());
    scanner_.state = ScannerState{};
    scanner_.state.captureMode = capture;
    std::vector<std::string> tokens;
    std::string text;
    for (int code; (code = reader_.NextToken(text)) != TOKEN_END;) {
      if (code != TOKEN_BLANK) tokens.push_back(std::to_string(code) + ":" + text);
    }
    scanner_.SetInput(nullptr);
    return tokens;
  }
  // The messages reported since the last call.
  std::string NewMessages() {
    std::fflush(messages_);
    std::string text(messageBuffer_ + messagesSeen_, messageSize_ - messagesSeen_);
    messagesSeen_ = messageSize_;
    return text;
  }

  char* messageBuffer_ = nullptr;
  std::size_t messageSize_ = 0;
  std::size_t messagesSeen_ = 0;
  std::FILE* messages_ = open_memstream(&messageBuffer_, &messageSize_);
  Diagnostics diagnostics_{messages_};
  Scanner scanner_{LANGUAGE_C};
  TokenReader reader_{scanner_};
  FakeClient client_{reader_};
  std::string inputPath_ = "a.c";
  AliasExpander expander_{Table(), reader_, client_, diagnostics_, inputPath_};
  std::unique_ptr<StringInput> input_;
};

TEST_F(AliasExpanderTest, HandsTheClientTheConstructAndTheCallAsRead) {
  struct Case {
    std::string source;
    AliasConstruct construct;
    std::string callText;
    std::string marked;
    int line;
    std::string indent;
    int braceDepth;  // after the call
  };
  const Case cases[] = {
      {"IF_OK (a > b)", AliasConstruct::kIf, " (a > b)", "a > b", 1, "", 0},
      {"FOR_RANGE(i = 0, i < n, i++)", AliasConstruct::kFor, "(i = 0, i < n, i++)", " i < n", 1, "", 0},
      // What the source supplies after the list belongs to the call.
      {"\n  SELECT(x)\n  {", AliasConstruct::kSwitch, "(x)\n  {", "x", 2, "  ", 1},
      // A brace in the macro counts as read.
      {"SELECT_BLOCK(y)", AliasConstruct::kSwitchWithBrace, "(y)", "y", 1, "", 1},
      {"WHEN(1)", AliasConstruct::kCaseWithColon, "(1)", "1", 1, "", 0},
      {"WHEN_LABEL(2) :", AliasConstruct::kCase, "(2) :", "2", 1, "", 0},
      {"OTHERWISE", AliasConstruct::kDefaultWithColon, "", "", 1, "", 0},
      {"ON_ERROR(E& e) {", AliasConstruct::kCatch, "(E& e) {", "E& e", 1, "", 1},
      {"DEFINE_FN(int, f)(void) {", AliasConstruct::kFunction, "(int, f)(void) {", " f", 1, "", 1},
  };
  for (const Case& c : cases) {
    client_.calls.clear();
    Tokens(c.source);
    ASSERT_EQ(client_.calls.size(), 1u) << c.source;
    const AliasCall& call = client_.calls[0];
    EXPECT_EQ(call.construct, c.construct) << c.source;
    EXPECT_EQ(call.callText, c.callText) << c.source;
    EXPECT_EQ(call.MarkedArgument(), c.marked) << c.source;
    EXPECT_EQ(call.line, c.line) << c.source;
    EXPECT_EQ(call.indent, c.indent) << c.source;
    EXPECT_EQ(scanner_.state.braceDepth, c.braceDepth) << c.source;
  }
  EXPECT_EQ(NewMessages(), "");
}

TEST_F(AliasExpanderTest, CallsThatAreNotHandedOn) {
  struct Case {
    std::string source;
    std::vector<std::string> tokens;
    std::string messages;
  };
  const Case cases[] = {
      // A declaration through a function form is copied as one token.
      {"DEFINE_FN(int, g);", {"335:DEFINE_FN(int, g);"}, ""},
      // A brace form is the brace itself.
      {"BLOCK_BEGIN", {"123:BLOCK_BEGIN"}, ""},
      // Missing brace: reported, and the call is read again as plain code.
      {"SELECT(x) y", {"318:SELECT", "40:(", "318:x", "41:)", "318:y"},
       "a.c(1): ERROR[1018]: Found { after macro 'SELECT(x) '\n\n"},
      // A case form with nothing to compare goes on as plain code, unreported.
      {"WHEN()", {"318:WHEN", "40:(", "41:)"}, ""},
      // Wrong number of arguments.
      {"IF_OK(a, b)", {"318:IF_OK", "40:(", "318:a", "44:,", "318:b", "41:)"},
       "a.c(1): ERROR[1017]: ERROR splitting params for macro 'IF_OK'\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(c.source), c.tokens) << c.source;
    EXPECT_TRUE(client_.calls.empty()) << c.source;
    EXPECT_EQ(NewMessages(), c.messages) << c.source;
  }
}

TEST_F(AliasExpanderTest, ProbeFormsAreNotRecognisedWhileTheEngineReadsAhead) {
  EXPECT_EQ(Tokens("IF_OK(a) BLOCK_BEGIN", true),
            (std::vector<std::string>{"318:IF_OK", "40:(", "318:a", "41:)", "123:BLOCK_BEGIN"}));
  EXPECT_TRUE(client_.calls.empty());
}

}  // namespace
}  // namespace vrinst
