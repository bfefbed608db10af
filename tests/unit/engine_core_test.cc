// The engine driven from a string: a real scanner over a StringInput, the fake
// Probes that logs its calls and returns markers, and a StringOutput.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/file_pipeline.h"
#include "tests/unit/fake_probes.h"
#include "tests/unit/temp_path.h"

namespace vrinst {
namespace {

// Holds one engine run and what it leaves behind. Run builds a new scanner, diagnostics and
// pipeline each time, while probes_, out_, file_ and the message stream carry over, so a test that
// calls Run in a loop clears the output or the logged calls it compares. The pipeline stays alive
// after Run, which lets tests read the engine's final state.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { messages_ = open_memstream(&messageBuffer_, &messageSize_); }
  // The close must come first: the stream may still write to the buffer or move it until then, and
  // the buffer is the caller's to free.
  ~EngineTest() override {
    if (messages_ != nullptr) std::fclose(messages_);
    std::free(messageBuffer_);
  }

  // Instruments `source` as the file a.c, wired as the driver wires a file;
  // returns 1014 when the input ended inside a look-ahead, else 0.
  int Run(const std::string& source, int language = LANGUAGE_C, const std::string& ignoreLine = "",
          const std::string& aliasLine = "") {
    // A second run in one test: drop the old pipeline before what it refers to.
    pipeline_.reset();
    scanner_ = std::make_unique<Scanner>(language);
    diagnostics_ = std::make_unique<Diagnostics>(messages_);
    file_.inputPath = "a.c";
    file_.emitFileBeginning = [this] {
      out_.Write("\n[FB]\n");
      file_.fileBeginningDone = true;
    };
    // A table pointer is set only when its line is given, so a table from an earlier Run is not
    // passed on.
    SideTables tables;
    if (!ignoreLine.empty()) {
      std::string path = WriteSideFile("ign", ignoreLine);
      ignoreCode_ = std::make_unique<CIgnoreCode>(path, *diagnostics_);
      std::remove(path.c_str());  // read whole when loaded
      tables.ignoreCode = ignoreCode_.get();
    }
    if (!aliasLine.empty()) {
      std::string path = WriteSideFile("al", aliasLine);
      aliasTable_ = std::make_unique<CTableOfCorrespondence>(path);
      std::remove(path.c_str());
      tables.aliasTable = aliasTable_.get();
    }
    pipeline_ = std::make_unique<FilePipeline>(*scanner_, out_, probes_, *diagnostics_, file_, tables);
    StringInput input(source);
    return pipeline_->Instrument(input) ? 0 : 1014;
  }
  const Engine& engine() const { return pipeline_->engine(); }
  std::string WriteSideFile(const std::string& extension, const std::string& line) {
    std::string path = vrinst::testing::UniqueTempPath("engine_core_test", "." + extension);
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
    return path;
  }
  // The flush is what brings messageBuffer_ and messageSize_ up to date. The text of earlier runs
  // in the same test is included.
  std::string Messages() {
    std::fflush(messages_);
    return std::string(messageBuffer_, messageSize_);
  }
  // The pseudocode words sent, newlines shown as \n.
  std::vector<std::string> Pseudocode() const {
    std::vector<std::string> words;
    for (const std::string& call : probes_.calls) {
      // 17 is the length of "AddStaPseudocode " with its blank. What is left still has its quotes,
      // as in ":FIN ;#3.".
      if (call.starts_with("AddStaPseudocode ")) words.push_back(call.substr(17));
    }
    return words;
  }
  std::vector<std::string> FunctionCalls() const {
    std::vector<std::string> got;
    for (const std::string& call : probes_.calls) {
      if (call.starts_with("Function")) got.push_back(call);
    }
    return got;
  }

  vrinst::testing::FakeProbes probes_;
  StringOutput out_;
  FileState file_;
  std::unique_ptr<Scanner> scanner_;
  std::unique_ptr<Diagnostics> diagnostics_;
  std::unique_ptr<CIgnoreCode> ignoreCode_;
  std::unique_ptr<CTableOfCorrespondence> aliasTable_;
  // Declared after the scanner, output, probes and tables it is built on, so that it is destroyed
  // before them.
  std::unique_ptr<FilePipeline> pipeline_;
  std::FILE* messages_ = nullptr;
  char* messageBuffer_ = nullptr;
  std::size_t messageSize_ = 0;
};

// The statement lines of a function, as FunctionLines receives them: a
// branch that returns leaves only the false outcome after the if, a
// statement after a return counts nothing, lines between conditional
// directives cannot be counted and leave an unknown count after them, which
// the next if gives (none is counted inside a construct that each clause
// opens, and a new count begins after it), and so does a label.
TEST_F(EngineTest, StatementLinesFollowThePaths) {
  struct Case {
    const char* source;
    const char* lines;
  };
  const Case cases[] = {
      {"int f(int a) {\n  if (a)\n    return 1;\n  a = 2;\n  return a;\n  a = 3;\n}\n",
       "line\\t2\\td2 d3\\nline\\t3\\tr1\\nline\\t4\\td3\\nline\\t5\\tr2\\nline\\t6\\t\\n"
       "bind\\td1\\td2 d3\\nbind\\td3\\td1 -d2\\nbind\\td2\\tr1\\n"},
      {"void g(int a) {\n  a++;\n#ifdef X\n  a--;\n#endif\n  a = 0;\n  if (a) a = 1;\n}\n",
       "line\\t2\\td1\\nline\\t4\\tx\\nline\\t6\\tu2\\nline\\t7\\td2 d3\\n"
       "bind\\tu2\\td2 d3\\nbind\\td3\\tu2 -d2\\n"},
      {"void k(int a) {\n#ifdef X\n  if (a) {\n#else\n  if (!a) {\n#endif\n    a = 1;\n  }\n  a = 2;\n}\n",
       "line\\t3\\tx\\nline\\t5\\tx\\nline\\t7\\tx\\nline\\t9\\tu4\\n"},
      {"void h(int n) {\nagain:\n  n--;\n  if (n > 0) goto again;\n}\n",
       "line\\t2\\tu1\\nline\\t3\\tu1\\nline\\t4\\td2 d3\\nbind\\tu1\\td2 d3\\nbind\\td3\\tu1 -d2\\n"},
  };
  for (const Case& c : cases) {
    probes_.calls.clear();
    probes_.wantsLines = true;
    ASSERT_EQ(Run(c.source), 0) << c.source;
    std::vector<std::string> lines;
    for (const std::string& call : probes_.calls)
      if (call.starts_with("FunctionLines ")) lines.push_back(call.substr(14));
    EXPECT_EQ(lines, std::vector<std::string>{c.lines}) << c.source;
  }
}

TEST_F(EngineTest, OneFunctionWithAReturn) {
  // The return gets braces of its own, so that [FR] and the return stay one statement. This
  // matters where a return is the whole branch of an if without braces.
  ASSERT_EQ(Run("int f(int a) {\n  return a;\n}\n"), 0);
  EXPECT_EQ(out_.text(),
            "\n[FB]\n"
            "int f(int a) {\n"
            " /* function begin */\n"
            "[FnB]\n"
            "\n"
            "  {\n"
            "  [FR]\n"
            "  return a;\n"
            "  }\n"
            "}/* function end */\n"
            "[FE]\n"
            "\n"
            "\n");
  // The numbers after # are source lines: 2 for the return, 3 for the closing brace.
  EXPECT_EQ(probes_.calls, (std::vector<std::string>{
                               "FunctionBeginning <f> 1 <> { }",
                               "AddStaPseudocode \":RETU ;#2.\\n\"",
                               "FunctionReturn",
                               "AddStaPseudocode \":FIN ;#3.\"",
                               "FunctionEnd",
                           }));
  EXPECT_FALSE(engine().state.inFunction);
  EXPECT_EQ(engine().state.functionDepth, -1);
  EXPECT_TRUE(engine().state.returnBlockStack.empty());
}

TEST_F(EngineTest, OnlyBlanksAndCommentsGetNoFileBeginning) {
  // [FB] waits for the first real token, so this input comes out as read, with just the final
  // newline that the other outputs also end in.
  ASSERT_EQ(Run("  /* c */\n// d\n"), 0);
  EXPECT_EQ(out_.text(), "  /* c */\n// d\n\n");
}

// Heads that do not open a body are written exactly as read.
TEST_F(EngineTest, HeadsWithoutBodyAreCopied) {
  // The third case is an old-style C head read as C++, where it opens no body. FunctionNames has
  // the same text in C, where it makes a function f.
  struct Case {
    int language;
    std::string source;
  };
  const Case cases[] = {
      {LANGUAGE_C, "int max(int a, int b);\n"},
      {LANGUAGE_C, "Handler (*fp)(int);\n"},
      {LANGUAGE_CPP, "int f(a, b) int a; char *b; { }\n"},
      {LANGUAGE_CPP, "void f() const = 0;\n"},
      {LANGUAGE_CPP, "int x = g(1), y;\n"},
      {LANGUAGE_C, "T (&r)[3] = a;\n"},
      {LANGUAGE_C, "int a = 1;\nlabel: x;\n"},
  };
  for (const Case& c : cases) {
    probes_.calls.clear();
    out_.Clear();
    ASSERT_EQ(Run(c.source, c.language), 0) << c.source;
    EXPECT_EQ(out_.text(), "\n[FB]\n" + c.source + "\n") << c.source;
    // front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(probes_.calls.empty()) << c.source << probes_.calls.front();
  }
}

TEST_F(EngineTest, FunctionNames) {
  struct Case {
    int language;
    std::string source;
    std::string call;
  };
  const Case cases[] = {
      {LANGUAGE_CPP, "int ns::C::m(int) {\n}\n", "FunctionBeginning <ns::C::m> 1 <> { }"},
      {LANGUAGE_CPP, "void A :: f() {}\n", "FunctionBeginning <A :: f> 1 <> { }"},
      {LANGUAGE_CPP, "A::A() : x(1), y(2) { }\n", "FunctionBeginning <A::A> 1 <> { }"},
      {LANGUAGE_CPP, "A::~A() { }\n", "FunctionBeginning <A::~A> 1 <> { }"},
      {LANGUAGE_CPP, "bool operator==(const A& a, const A& b) { }\n", "FunctionBeginning <operator==> 1 <> { }"},
      {LANGUAGE_CPP, "int A::operator()(int i) { }\n", "FunctionBeginning <A::operator()> 1 <> { }"},
      {LANGUAGE_CPP, "void vector<int>::push(int v) { }\n", "FunctionBeginning <vector<int>::push> 1 <> { }"},
      {LANGUAGE_CPP, "int f /* the f */ (void) { }\n", "FunctionBeginning <f> 1 <> { }"},
      {LANGUAGE_C, "int f(a, b) int a; char *b; { }\n", "FunctionBeginning <f> 1 <> { }"},
      {LANGUAGE_C, "DECLARE(x)\nint f(void) {\n}\n", "FunctionBeginning <f> 2 <> { }"},
  };
  for (const Case& c : cases) {
    probes_.calls.clear();
    out_.Clear();
    ASSERT_EQ(Run(c.source, c.language), 0) << c.source;
    ASSERT_FALSE(probes_.calls.empty()) << c.source;
    EXPECT_EQ(probes_.calls.front(), c.call) << c.source;
  }
}

// By itself, y(2) with a brace after it would read as a function head, so the list has to be taken
// as part of A::A. The begin text goes in after the brace.
TEST_F(EngineTest, InitializerListStaysInTheHead) {
  ASSERT_EQ(Run("A::A() : x(1), y(2) { }\n", LANGUAGE_CPP), 0);
  EXPECT_EQ(out_.text(),
            "\n[FB]\nA::A() : x(1), y(2) {\n"
            " /* function begin */\n[FnB]\n"
            " }/* function end */\n [FE]\n \n\n");
}

TEST_F(EngineTest, LongNameIsNotCut) {
  std::string name(3000, 'n');
  ASSERT_EQ(Run("void " + name + "(void) { }\n"), 0);
  EXPECT_EQ(probes_.calls.front(), "FunctionBeginning <" + name + "> 1 <> { }");
}

TEST_F(EngineTest, FailedFunctionBeginningWritesTheErrorMarker) {
  // Only [FnB] gives way to the error marker: the end text is still written and the run still
  // returns 0.
  probes_.failing.insert("FunctionBeginning");
  ASSERT_EQ(Run("f() {}\n"), 0);
  EXPECT_EQ(out_.text(), "\n[FB]\nf() {\n /* function begin */\n<TCL_ERROR>\n}/* function end */\n [FE]\n \n\n");
}

TEST_F(EngineTest, SemicolonPseudocodeAndLabels) {
  ASSERT_EQ(Run("void f() {\n"
                "  x();\n"
                "  break;\n"
                "  break ;\n"
                "  lab: y(a ? b : c);\n"
                "  return;\n"
                "}\n"
                "out: z;\n"),
            0);
  std::vector<std::string> words;
  for (const std::string& w : Pseudocode()) {
    if (w.starts_with("\":RIEN") || w.starts_with("\"!") || w.starts_with("\":RETU") || w.starts_with("\":FIN")) {
      words.push_back(w);
    }
  }
  EXPECT_EQ(words, (std::vector<std::string>{
                       "\":RIEN /1 ;#2.\\n\"",
                       "\":RIEN /1 ;#4.\\n\"",
                       "\"!lab\"",
                       "\":RIEN /1 ;#5.\\n\"",
                       "\":RETU ;#6.\\n\"",
                       "\":FIN ;#7.\"",
                   }));
}

TEST_F(EngineTest, ReturnBlockClosesAtItsOwnSemicolon) {
  ASSERT_EQ(Run("int f() {\n\treturn g(a; b);\n}\n"), 0);
  // The ';' inside the parentheses is at another paren depth.
  EXPECT_EQ(out_.text(),
            "\n[FB]\nint f() {\n /* function begin */\n[FnB]\n\n"
            "\t{\n\t[FR]\n\treturn g(a; b);\n\t}\n"
            "}/* function end */\n[FE]\n\n\n");
}

TEST_F(EngineTest, TwoFunctionsEachStartAgain) {
  ASSERT_EQ(Run("f() {\n}\ng() {\n}\n"), 0);
  EXPECT_EQ(FunctionCalls(), (std::vector<std::string>{"FunctionBeginning <f> 1 <> { }", "FunctionEnd",
                                                       "FunctionBeginning <g> 3 <> { }", "FunctionEnd"}));
  EXPECT_EQ(engine().state.ddpCounter, 1);
}

TEST_F(EngineTest, NestedBracesDoNotEndTheFunction) {
  ASSERT_EQ(Run("f() {\n  { x; }\n}\n"), 0);
  EXPECT_EQ(FunctionCalls(), (std::vector<std::string>{"FunctionBeginning <f> 1 <> { }", "FunctionEnd"}));
  // #3 is the line of the outer brace; ending at the inner one would give #2.
  EXPECT_EQ(Pseudocode().back(), "\":FIN ;#3.\"");
}

TEST_F(EngineTest, JavaConstructorCallBeforeTheFunctionBegin) {
  // The begin text goes after super(x), since Java wants that call ahead of a constructor's
  // ordinary statements. The call alone decides: m has a return type and is no constructor.
  ASSERT_EQ(Run("void m(int x) {\n    super(x);\n    int y;\n}\n", LANGUAGE_JAVA), 0);
  EXPECT_EQ(out_.text(),
            "\n[FB]\nvoid m(int x) {\n    super(x);\n    \n"
            "    /* function begin */\n[FnB]\n"
            "    int y;\n"
            "}/* function end */\n[FE]\n\n\n");
  // The braces enclose the blanks that stand before the begin comment in the output: four here,
  // one in the tests that expect { }, none in DirectiveInsideTheHeadTail.
  EXPECT_EQ(probes_.calls.front(), "FunctionBeginning <m> 1 <> {    }");
}

TEST_F(EngineTest, JavaStaticInitializer) {
  // The block has no name, so the keyword serves as one. The static before int z opens no brace
  // and is copied.
  ASSERT_EQ(Run("static {\n  x = 1;\n}\nstatic int z;\n", LANGUAGE_JAVA), 0);
  EXPECT_EQ(out_.text(),
            "\n[FB]\nstatic { /* function begin */\n[FnB]\n"
            "\n  x = 1;\n"
            "}/* function end */\n[FE]\n"
            "\nstatic int z;\n\n");
  EXPECT_EQ(FunctionCalls(), (std::vector<std::string>{"FunctionBeginning <static> 1 <> { }", "FunctionEnd"}));
}

TEST_F(EngineTest, StaticOutsideJavaIsCopied) {
  ASSERT_EQ(Run("static {\n}\n", LANGUAGE_CPP), 0);
  EXPECT_TRUE(FunctionCalls().empty());
  EXPECT_EQ(out_.text(), "\n[FB]\nstatic {\n}\n\n");
}

TEST_F(EngineTest, EndOfInputInsideAHeadStopsTheFile) {
  struct Case {
    std::string source;
    std::string output;
    int line;
  };
  const Case cases[] = {
      {"int f(int a,\n", "\n[FB]\nint ", 1},
      {"x = 1;\nint g(a) int a;\n", "\n[FB]\nx = 1;\nint ", 2},
      {"int h\n", "\n[FB]\nint ", 1},
  };
  // The name and what follows it are held back while the head is read, so when the input ends
  // there the output stops at "int ". Capture has to be off again even on this early exit.
  for (const Case& c : cases) {
    out_.Clear();
    EXPECT_EQ(Run(c.source), 1014) << c.source;
    EXPECT_EQ(out_.text(), c.output) << c.source;
    EXPECT_FALSE(scanner_->state.captureMode);
  }
  EXPECT_NE(Messages().find("a.c(2): ERROR[1014]: ERROR in 'g' statement\n\n"), std::string::npos) << Messages();
}

// The engine prints nothing itself: its one notice goes through the diagnostics.
TEST_F(EngineTest, CatchWithoutTryIsNotedThroughTheDiagnostics) {
  ::testing::internal::CaptureStdout();
  // TRY is not the keyword try, so the catch after its block finds no try to belong to. This is
  // noted and the run still succeeds.
  ASSERT_EQ(Run("void f()\n{\n  TRY { g(); } catch (E e) { }\n}\n", LANGUAGE_CPP), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Messages(), "Something is wrong in TryStack\n");
}

TEST_F(EngineTest, FailedPseudocodeIsReported) {
  probes_.failing.insert("AddStaPseudocode");
  ASSERT_EQ(Run("f() {\n  lab: x;\n}\n"), 0);
  EXPECT_EQ(Messages(),
            "a.c(2): ERROR[1013]: TCL error :bad:\n\n"
            "a.c(2): ERROR[1013]: TCL error :bad\n\n"
            "a.c(3): ERROR[1013]: TCL error :bad\n\n");
}

// A directive line between the parameter list and the body comes out once, in
// its place.
TEST_F(EngineTest, DirectiveInsideTheHeadTail) {
  ASSERT_EQ(Run("int f(a)\n#define N 1\nint a;\n{ }\n"), 0);
  EXPECT_EQ(out_.text(),
            "\n[FB]\nint f(a)\n#define N 1\nint a;\n{\n/* function begin */\n[FnB]\n }/* function end */\n [FE]\n"
            " \n\n");  EXPECT_EQ(probes_.calls.front(), "FunctionBeginning <f> 4 <> {}");
}

// An identifier that keys an ignore rule is the matcher's, even when no rule
// matches and the alias table names it too.
TEST_F(EngineTest, IgnoreHookComesBeforeTheAliasHook) {
  ASSERT_EQ(Run("f() {\n  SKIP x;\n  SKIP { a; b; }\n}\n", LANGUAGE_C, "SKIP { --> }", "SKIP($$) | if"), 0);
  for (const std::string& call : probes_.calls) EXPECT_FALSE(call.starts_with("Condition")) << call;
  EXPECT_NE(out_.text().find("\n  SKIP x;\n  SKIP { a; b; }\n}"), std::string::npos) << out_.text();
  // The second line is one verbatim token: its semicolons send nothing.
  EXPECT_EQ(Pseudocode(), (std::vector<std::string>{"\":RIEN /1 ;#2.\\n\"", "\":FIN ;#4.\""}));
}

TEST_F(EngineTest, AliasHookExpandsIdentifiers) {
  ASSERT_EQ(Run("f() {\n  MYIF(a) x;\n}\n", LANGUAGE_C, "", "MYIF($$) | if"), 0);
  bool conditionSeen = false;
  for (const std::string& call : probes_.calls) conditionSeen |= call.starts_with("Condition 2 If Else 2 3 <a>");
  EXPECT_TRUE(conditionSeen) << out_.text();
}

// x < y at file level with no '>' after it is a comparison: the file goes on.
TEST_F(EngineTest, LessThanWithoutTemplateCloseIsNotAHead) {
  // A '<' at file level may open template arguments, so it needs a look ahead. When no '>' turns
  // up, a < b is written as read, f is still found, and the result is 0 rather than 1014.
  ASSERT_EQ(Run("int x = a < b;\nf() { }\n", LANGUAGE_CPP), 0);
  EXPECT_EQ(out_.text(),
            "\n[FB]\nint x = a < b;\nf() {\n /* function begin */\n[FnB]\n }/* function end */\n [FE]\n \n\n");
}

// MACRO(x) right before the '}' of a scope: the brace still closes the scope.
TEST_F(EngineTest, BraceAfterAHeadGoesBackToTheMainLoop) {
  // DECLARE(x) could start a function head, so the token after it is read ahead. If that '}' were
  // kept from the main loop, N would stay on scopeNames and the last check would fail.
  ASSERT_EQ(Run("namespace N {\nDECLARE(x)\n}\nvoid g() { }\n", LANGUAGE_CPP), 0);
  EXPECT_EQ(FunctionCalls(), (std::vector<std::string>{"FunctionBeginning <g> 4 <> { }", "FunctionEnd"}));
  EXPECT_EQ(out_.text(),
            "\n[FB]\nnamespace N {\nDECLARE(x)\n}\nvoid g() {\n /* function begin */\n[FnB]\n }/* function end */\n"
            " [FE]\n \n\n");
  EXPECT_TRUE(engine().state.scopeNames.empty());
}

}  // namespace
}  // namespace vrinst
