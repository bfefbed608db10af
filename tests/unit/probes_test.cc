#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "probes/tcl_probes.h"
#include "tests/unit/temp_path.h"

namespace vrinst {
namespace {

TEST(QuoteWordTest, BracesGetABackslashAndNothingElseIsEscaped) {
  struct Case {
    std::string text, word;
  } cases[] = {
      {"", "{}"},
      {"a > 0", "{a > 0}"},
      {"c == '{'", "{c == '\\{'}"},
      {"{x}", "{\\{x\\}}"},
      {"$a [b] \\n \"q\"", "{$a [b] \\n \"q\"}"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteWord(c.text), c.word) << c.text;
}

TEST(SplitQualifiedNameTest, SplitsAtTheLastColonOnlyWithoutQualifier) {
  struct Case {
    std::string name, qualifier, sentName, sentQualifier;
  } cases[] = {
      {"f", "", "f", ""},
      {"A::f", "", "f", "A"},
      {"ns::C::m", "", "m", "ns::C"},
      {"::g", "", "g", ""},
      {":g", "", "g", ""},
      {"A::f", "Q", "A::f", "Q"},
      {"f", "Q", "f", "Q"},
  };
  for (const Case& c : cases) {
    std::string name, qualifier;
    SplitQualifiedName(c.name, c.qualifier, name, qualifier);
    EXPECT_EQ(name, c.sentName) << c.name << " / " << c.qualifier;
    EXPECT_EQ(qualifier, c.sentQualifier) << c.name << " / " << c.qualifier;
  }
}

class TclProbesTest : public ::testing::Test {
 protected:
  // `stem` keeps the file recognisable; the path is unique to the test.
  std::string WriteTclFile(const std::string& stem, const std::string& text) {
    std::string path = vrinst::testing::UniqueTempPath("probes_test-" + stem, ".tcl");
    std::ofstream(path) << text;
    paths_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& path : paths_) std::remove(path.c_str());
  }

  // Every required procedure returns the command text exactly as evaluated.
  static constexpr const char* kEchoProcedures =
      "foreach p {FileBeginning FileEnd Condition FunctionBeginning DecisionPath FunctionReturn FunctionEnd\n"
      "           FileBeforeOpen FileAfterClose ClassBeginning ClassEnd Exception SwitchBeginning\n"
      "           AddStaPseudocode AddStaDDP JavaFor15Ddp} {\n"
      "  proc $p args { return \"<[dict get [info frame -1] cmd]>\" }\n"
      "}\n";

  ProbeVariables variables;

 private:
  std::vector<std::string> paths_;
};

TEST_F(TclProbesTest, CommandFormsAreExact) {
  std::unique_ptr<TclProbes> probes =
      TclProbes::Create("vrinst", WriteTclFile("echo", kEchoProcedures), variables);
  ASSERT_TRUE(probes);
  struct Case {
    ProbeResult result;
    std::string command;
  } cases[] = {
      {probes->FileBeginning(), "FileBeginning "},
      {probes->FileEnd(), "FileEnd "},
      {probes->FunctionReturn(), "FunctionReturn "},
      {probes->FunctionEnd(), "FunctionEnd"},
      {probes->ClassEnd(), "ClassEnd"},
      {probes->FunctionBeginning("A::f", 7, "", "    "), "FunctionBeginning {f} 7 {A} {    }"},
      {probes->FunctionBeginning("op{", 7, "N", ""), "FunctionBeginning {op\\{} 7 {N} {}"},
      {probes->ClassBeginning("Outer::Inner", 3, ""), "ClassBeginning {Inner} 3 {Outer}"},
      {probes->ClassBeginning("C", 3, "N"), "ClassBeginning {C} 3 {N}"},
      {probes->Condition(12, "If", "Else", 3, 4, "a > 0"), "Condition 12 If Else 3 4 {a > 0}"},
      {probes->Condition(1, "While", "End-While", 2, 3, "c == '{'"), "Condition 1 While End-While 2 3 {c == '\\{'}"},
      {probes->JavaFor15Ddp(5, "For-Loop", 2, "String s : l"), "JavaFor15Ddp 5 For-Loop 2 {String s : l}"},
      {probes->DecisionPath(9, "Case", 4, "x == 1", "  ", 2), "DecisionPath 9 Case 4 {x == 1} {  } 2"},
      {probes->SwitchBeginning(-1), "SwitchBeginning -1"},
      {probes->Exception(8, "Exception", 6, "E e"), "Exception 8 Exception 6 {E e}"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.result) << c.command;
    EXPECT_EQ(*c.result, "<" + c.command + ">");
  }
  EXPECT_EQ(probes->AddStaDDP(3, "Else", 1, "not(a > 0)"), 0);
  EXPECT_EQ(probes->ResultString(), "<AddStaDDP 3 Else 1 {not(a > 0)}>");
  EXPECT_EQ(probes->AddStaPseudocode(":SI /1"), 0);
  EXPECT_EQ(probes->ResultString(), "<AddStaPseudocode \":SI /1\">");
}

TEST_F(TclProbesTest, FileProbesWithoutResultStillRun) {
  std::string file = WriteTclFile("log", std::string(kEchoProcedures) +
                                                 "proc FileBeforeOpen {} { error before }\n"
                                                 "proc FileAfterClose {} { error after }\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  ::testing::internal::CaptureStderr();
  probes->FileBeforeOpen();
  probes->FileAfterClose();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("line 1: before\n"), std::string::npos) << err;
  EXPECT_NE(err.find("invoked from within\n\"FileBeforeOpen\"\n"), std::string::npos) << err;
  EXPECT_NE(err.find("invoked from within\n\"FileAfterClose \"\n"), std::string::npos) << err;
}

TEST_F(TclProbesTest, LinkedVariablesFollowTheDriverAndAreReadOnly) {
  std::string file = WriteTclFile("vars", std::string(kEchoProcedures) +
                                                  "proc FileBeginning {} {\n"
                                                  "  global InstrDate InstrFile OrigFile Language\n"
                                                  "  return \"$InstrDate|$InstrFile|$OrigFile|$Language\"\n"
                                                  "}\n"
                                                  "proc FileEnd {} { global InstrFile; set InstrFile x }\n");
  variables.instrFile = "out/a.inst.c";
  variables.origFile = "a.c";
  variables.language = 2;
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  EXPECT_EQ(probes->FileBeginning().value_or("failed"), "mm/dd/yy-00:00:00|out/a.inst.c|a.c|2");

  // Long values, reassigned between calls, are seen whole.
  variables.instrDate = "01/02/20-03:04:05";
  variables.origFile = std::string(10000, 'o');
  EXPECT_EQ(probes->FileBeginning().value_or("failed"),
            "01/02/20-03:04:05|out/a.inst.c|" + variables.origFile + "|2");

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(probes->FileEnd());
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("variable is read-only"), std::string::npos) << err;
  EXPECT_EQ(probes->FileBeginning().value_or("failed"),
            "01/02/20-03:04:05|out/a.inst.c|" + variables.origFile + "|2");
}

TEST_F(TclProbesTest, ProbeErrorIsReportedAndReturnsNothing) {
  std::string file = WriteTclFile("err", std::string(kEchoProcedures) +
                                                 "proc Condition {line kind endKind t f c} {\n"
                                                 "  set x 1\n"
                                                 "  error \"bad $c\"\n"
                                                 "}\n"
                                                 "proc ClassEnd {} { error {} }\n"
                                                 "proc AddStaDDP args { error nope }\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(probes->Condition(4, "If", "Else", 2, 3, "a"));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Error during tcl evaluation\n\"" + file + "\", line 1: bad a\n    while executing\n", 0), 0u)
      << err;
  EXPECT_NE(err.find("\"Condition 4 If Else 2 3 {a}\"\n"), std::string::npos) << err;

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(probes->ClassEnd());
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(": (no tcl error message available)\n"), std::string::npos) << err;

  // The static-description calls report nothing: their callers do.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(probes->AddStaDDP(1, "Else", 1, "x"), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(probes->ResultString(), "nope");
}

TEST_F(TclProbesTest, CreateFailures) {
  struct Case {
    std::string name, text, stderrStart;
  } cases[] = {
      // The first missing procedure in the check order is the one named.
      {"missing",
       "foreach p {FileBeginning Condition FunctionBeginning DecisionPath FunctionReturn FunctionEnd\n"
       "           FileBeforeOpen FileAfterClose ClassBeginning ClassEnd SwitchBeginning\n"
       "           AddStaPseudocode AddStaDDP} { proc $p args {} }\n",
       "No TCL command \"FileEnd\" available for instrumentation\n"},
      // The variables are linked after the file has been evaluated.
      {"toplevel", std::string(kEchoProcedures) + "set f $InstrFile\n",
       "Error during tcl evaluation\n\"<file>\", line 6: can't read \"InstrFile\": no such variable\n"},
      {"syntax", "proc FileBeginning {} {\n", "Error during tcl evaluation\n"},
  };
  for (const Case& c : cases) {
    std::string file = WriteTclFile(c.name, c.text);
    std::string start = c.stderrStart;
    if (std::size_t at = start.find("<file>"); at != std::string::npos) start.replace(at, 6, file);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(TclProbes::Create("vrinst", file, variables)) << c.name;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(start, 0), 0u) << c.name << ": " << err;
  }
}

TEST_F(TclProbesTest, JavaFor15DdpIsNotRequired) {
  std::string file = WriteTclFile("nojava", std::string(kEchoProcedures) + "rename JavaFor15Ddp {}\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(probes->JavaFor15Ddp(3, "For-Loop", 2, "String s : l"));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("invalid command name \"JavaFor15Ddp\""), std::string::npos) << err;
}

TEST_F(TclProbesTest, TclLibraryIsAvailable) {
  std::string file = WriteTclFile("lib", std::string(kEchoProcedures) +
                                                 "proc FileEnd {} { clock format 0 -format %Y -gmt 1 }\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  EXPECT_EQ(probes->FileEnd().value_or("failed"), "1970");
}

}  // namespace
}  // namespace vrinst
