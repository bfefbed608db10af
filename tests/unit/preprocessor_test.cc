// Conditional-compilation block tracking, driven directly: the directive
// calls the scanner makes, with the switch and DDP events between them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/file_state.h"
#include "base/output_sink.h"
#include "engine/engine.h"
#include "lexer/scanner.h"
#include "lexer/token_reader.h"
#include "tests/unit/fake_probes.h"

namespace vrinst {
namespace {

const char* const kDead =
    "a.c(9): WARNING[1020]: Some DDP-code is dead code regarding to the compilation.\t\t\n"
    "Use second mode tool execution in order to receive correct result.\n\n";
const char* const kNotConsistent =
    "a.c(9): WARNING[1022]: Preprocesor block is not DDP consistent.\t\t     \n"
    "Use second mode tool execution in order to receive correct result.\n\n";
const char* const kSwitchCounts =
    "a.c(9): WARNING[1023]: Preprocesor block contains different number of opened/closed switch statements in its "
    "clauses.\n\n";

// Drives a real Engine without scanning text: tests call the tracking entry points and then
// inspect engine_->state and the collected messages.
class PreprocessorBlocks : public ::testing::Test {
 protected:
  PreprocessorBlocks()
      : messages_(std::tmpfile()),
        scanner_(LANGUAGE_C),
        reader_(scanner_),
        diagnostics_(messages_),
        engine_(std::make_unique<Engine>(reader_, output_, probes_, diagnostics_, file_, LANGUAGE_C)) {
    // Set after engine_ is built, yet the messages start with "a.c", so the name has to be read
    // from file_ when a message is written.
    file_.inputPath = "a.c";
  }
  // The state of a new file.
  void NewFile() {
    // Destroys the old engine first. With a plain assignment the new one would be constructed on
    // the shared reader and output while the old one still existed.
    engine_.reset();
    engine_ = std::make_unique<Engine>(reader_, output_, probes_, diagnostics_, file_, LANGUAGE_C);
  }
  // Runs before the members are destroyed, so engine_ and diagnostics_ outlive the open stream and
  // must not write to it while being torn down.
  ~PreprocessorBlocks() override { std::fclose(messages_); }

  // The scanner calls for #if, #else and #elif after counting their newline,
  // and for #endif before it: a directive on line 9 sees 10 or 9.
  void Directive(int code) {
    // Both numbers end up as 9 in a message, because one is taken off for #else but not for
    // #endif. The stray directives test shows the same: 5 is reported as 4, and 7 stays 7.
    engine_->scan.lineNumber = code == TOKEN_PP_ENDIF ? 9 : 10;
    engine_->TrackPreprocessorDirective(code);
  }
  void TakeDdps(int count) { engine_->state.ddpCounter += count; }
  // What the switch handler does for  switch (s) {  inside a block.
  void OpenSwitch(const std::string& selector) {
    engine_->CountSwitchOpened();
    // The record keeps the depth outside the switch's own brace, so it is pushed before the
    // increment: at depth 0 it stores 0 and leaves depth 1.
    engine_->state.switchStack.push_back(SwitchRecord{false, false, engine_->scan.braceDepth, selector, "", 0});
    ++engine_->scan.braceDepth;
  }
  // What the closing brace of a switch does inside a block.
  void CloseSwitch() {
    // Needs an open block, since it reads preprocessorStack.back(). The record is popped only if
    // the current clause opened a switch. One opened before the #if stays on the stack, because
    // the next clause may have to close it too.
    --engine_->scan.braceDepth;
    if (engine_->state.preprocessorStack.back().openedCounts.back() != 0) engine_->state.switchStack.pop_back();
    engine_->CountSwitchClosed();
  }
  std::vector<std::string> Selectors() const {
    std::vector<std::string> result;
    for (const SwitchRecord& record : engine_->state.switchStack) result.push_back(record.selector);
    return result;
  }
  // Returns everything written since the last truncation, not just what is new. The flush and
  // rewind are needed when a stream changes from writing to reading.
  std::string Messages() {
    std::fflush(messages_);
    std::rewind(messages_);
    std::string text;
    for (int c; (c = std::fgetc(messages_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  // Members are constructed in this order: the stream before diagnostics_, the scanner before
  // reader_, and engine_ last because it is built from the others.
  std::FILE* messages_;
  Scanner scanner_;
  TokenReader reader_;
  StringOutput output_;
  vrinst::testing::FakeProbes probes_;
  Diagnostics diagnostics_;
  FileState file_;
  std::unique_ptr<Engine> engine_;
};

// A block without #else has an implied clause that takes nothing, so 2 and 2 are still
// inconsistent there. With #else, equal nonzero counts give the dead code warning, and 2, 2, 4 are
// inconsistent.
TEST_F(PreprocessorBlocks, DdpConsistencyOfTheClauses) {
  struct Case {
    const char* name;
    std::vector<int> events;  // 328/329/330 directives, other values DDPs taken
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no decision in a lone clause", {0, TOKEN_PP_ENDIF}, ""},
      {"decision in a lone clause", {2, TOKEN_PP_ENDIF}, kNotConsistent},
      {"equal clauses with #else", {2, TOKEN_PP_ELSE, 2, TOKEN_PP_ENDIF}, kDead},
      {"equal clauses without #else", {2, TOKEN_PP_ELIF, 2, TOKEN_PP_ENDIF}, kNotConsistent},
      {"unequal clauses", {2, TOKEN_PP_ELIF, 2, TOKEN_PP_ELSE, 4, TOKEN_PP_ENDIF}, kNotConsistent},
      {"empty clauses", {0, TOKEN_PP_ELSE, 0, TOKEN_PP_ENDIF}, ""},
      {"nested block counted in its clause",
       {2, TOKEN_PP_IF, 0, TOKEN_PP_ENDIF, TOKEN_PP_ELSE, 2, TOKEN_PP_ENDIF},
       kDead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rewind writes out buffered text and moves to the start before the file is cut.
    // Truncation alone would leave the old offset, and the next message would follow a gap of NUL
    // bytes.
    std::rewind(messages_);
    ASSERT_EQ(ftruncate(fileno(messages_), 0), 0);
    NewFile();
    Directive(TOKEN_PP_IF);
    for (int event : c.events) {
      // Relies on TOKEN_PP_IF being the lowest directive code and on the DDP amounts staying below
      // it.
      if (event >= TOKEN_PP_IF) {
        Directive(event);
      } else {
        TakeDdps(event);
      }
    }
    EXPECT_EQ(Messages(), c.expected);
    EXPECT_TRUE(engine_->state.preprocessorStack.empty());
  }
}

// Traced: the #if sees depth 1 and the first clause ends at 3. The #else goes back to 1, its
// clause ends at 2, and the #endif restores 3 from the first clause.
TEST_F(PreprocessorBlocks, ClausesStartAtTheDepthOfTheIfAndTheFirstClauseWins) {
  // #ifdef A  { {  #else  {  #endif
  engine_->scan.braceDepth = 1;
  Directive(TOKEN_PP_IF);
  engine_->scan.braceDepth = 3;
  Directive(TOKEN_PP_ELSE);
  EXPECT_EQ(engine_->scan.braceDepth, 1);
  engine_->scan.braceDepth = 2;
  Directive(TOKEN_PP_ENDIF);
  EXPECT_EQ(engine_->scan.braceDepth, 3);
  EXPECT_EQ(Messages(), "");
}

// The #else takes "first" off again, so "second" also opens at depth 1. At the #endif "first" is
// back, with depth 2, and there is no message because each clause opened one switch.
TEST_F(PreprocessorBlocks, SwitchOpenedInEveryClauseKeepsTheFirstOne) {
  OpenSwitch("outer");
  Directive(TOKEN_PP_IF);
  OpenSwitch("first");
  Directive(TOKEN_PP_ELSE);
  EXPECT_EQ(Selectors(), std::vector<std::string>({"outer"}));
  OpenSwitch("second");
  Directive(TOKEN_PP_ENDIF);
  EXPECT_EQ(Selectors(), std::vector<std::string>({"outer", "first"}));
  EXPECT_EQ(engine_->scan.braceDepth, 2);
  EXPECT_EQ(Messages(), "");
}

// Both clauses close the same outer switch, so its record has to survive the first close. Each
// clause takes one DDP, and equal counts with an #else give kDead.
TEST_F(PreprocessorBlocks, SwitchClosedInBothClausesIsRemovedAtTheEndif) {
  OpenSwitch("s");
  Directive(TOKEN_PP_IF);
  CloseSwitch();
  TakeDdps(1);  // the implicit default
  EXPECT_EQ(Selectors(), std::vector<std::string>({"s"}));
  Directive(TOKEN_PP_ELSE);
  CloseSwitch();
  TakeDdps(1);
  EXPECT_EQ(Selectors(), std::vector<std::string>({"s"}));
  Directive(TOKEN_PP_ENDIF);
  EXPECT_TRUE(engine_->state.switchStack.empty());
  EXPECT_EQ(engine_->scan.braceDepth, 0);
  EXPECT_EQ(Messages(), kDead);
}

TEST_F(PreprocessorBlocks, SwitchInOneClauseOnly) {
  Directive(TOKEN_PP_IF);
  OpenSwitch("s");
  Directive(TOKEN_PP_ENDIF);
  // A lone clause keeps what it opened, but the count is reported.
  EXPECT_EQ(Selectors(), std::vector<std::string>({"s"}));
  EXPECT_EQ(Messages(), kSwitchCounts);
}

TEST_F(PreprocessorBlocks, StrayDirectivesAndCountsBeyondTheStack) {
  engine_->scan.lineNumber = 5;
  // Called directly, because Directive would set its own line number. With no block open, both
  // directives must be reported without touching the empty stack.
  engine_->TrackPreprocessorDirective(TOKEN_PP_ELSE);
  engine_->scan.lineNumber = 7;
  engine_->TrackPreprocessorDirective(TOKEN_PP_ENDIF);
  EXPECT_EQ(Messages(),
            "a.c(4): ERROR[1021]: Incorrect usage of preprocesor clause\n\n"
            "a.c(7): ERROR[1021]: Incorrect usage of preprocesor clause\n\n");

  // Counts that promise more switches than the stack holds (the records were
  // removed behind the block's back) must not pop beyond it.
  Directive(TOKEN_PP_IF);
  // Unlike OpenSwitch, this pushes no record: the first clause claims two switches while
  // switchStack is empty, and the second claims one opened and two closed.
  engine_->CountSwitchOpened();
  engine_->CountSwitchOpened();
  Directive(TOKEN_PP_ELSE);
  engine_->CountSwitchOpened();
  engine_->CountSwitchClosed();
  engine_->CountSwitchClosed();
  Directive(TOKEN_PP_ENDIF);
  EXPECT_TRUE(engine_->state.switchStack.empty());
  EXPECT_TRUE(engine_->state.preprocessorStack.empty());
}

}  // namespace
}  // namespace vrinst
