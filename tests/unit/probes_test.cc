/*
 * Runs small Tcl scripts through the probe layer and compares the outcome with what Tcl itself
 * does. A test writes its script to a temporary file, creates a TclProbes from it and calls
 * probes; scripts keep their notes in Tcl globals, and FileEnd's result usually brings them back
 * to C++. Where Tcl's own behaviour is the measure, a Reference interpreter evaluates the
 * equivalent command text, and status, result and error trace must agree. Error reports go to
 * stderr, so they are captured around the failing calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <tcl.h>

#include <functional>

#include "probes/tcl_probes.h"
#include "tests/unit/temp_path.h"

namespace vrinst {
namespace {

// An unbalanced brace would keep a braced word from ending where it should, hence the backslash.
// Tcl substitutes nothing inside braces, so that backslash stays in the word the procedure
// receives: c == '{' arrives as c == '\{'. Later tests count on this.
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

// One or two colons at the split are dropped: A::f gives f and A, while ::g and :g both give g
// with an empty qualifier. A qualifier given by the caller switches the split off, so A::f with Q
// stays whole.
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

// gtest builds a new fixture object for each test, so the variables start at their defaults and
// the list of written files starts empty.
class TclProbesTest : public ::testing::Test {
 protected:
  // `stem` keeps the file recognisable; the path is unique to the test.
  std::string WriteTclFile(const std::string& stem, const std::string& text) {
    std::string path = vrinst::testing::UniqueTempPath("probes_test-" + stem, ".tcl");
    // The stream is a temporary that is closed at the end of this statement, so the script is
    // complete on disk before Create reads it.
    std::ofstream(path) << text;
    paths_.push_back(path);
    return path;
  }
  // gtest also calls this after an ASSERT has left the test early, so the scripts of a failed test
  // are removed too. The probes are locals of the test body and are gone by then.
  void TearDown() override {
    for (const std::string& path : paths_) std::remove(path.c_str());
  }

  // Every procedure returns the words it received, as a list.
  static constexpr const char* kEchoProcedures =
      "foreach p {FileBeginning FileEnd Condition FunctionBeginning DecisionPath FunctionReturn FunctionEnd\n"
      "           FileBeforeOpen FileAfterClose ClassBeginning ClassEnd Exception SwitchBeginning\n"
      "           AddStaPseudocode AddStaDDP JavaFor15Ddp} {\n"
      "  proc $p args { return \"<[info level 0]>\" }\n"
      "}\n";

  // Handed to Create and still followed afterwards: a test may assign a field between two probe
  // calls and the script sees the new value. As a fixture member it outlives the probes, which are
  // locals of the tests.
  ProbeVariables variables;

 private:
  // One test can write several scripts, so each path is kept until TearDown.
  std::vector<std::string> paths_;
};

// A plain interpreter with the same procedures, which evaluates the command
// text of a call: what the probe layer hands over must match it word for word.
class Reference {
 public:
  // The interpreter is created without Tcl_Init, so it has the built-in commands but none of Tcl's
  // script library. EXPECT is used because gtest's ASSERT returns from the function, which a
  // constructor does not allow.
  explicit Reference(const std::string& script) : interp_(Tcl_CreateInterp()) {
    EXPECT_EQ(Tcl_EvalEx(interp_, script.data(), static_cast<int>(script.size()), 0), TCL_OK);
  }
  ~Reference() { Tcl_DeleteInterp(interp_); }
  // Returns Tcl's status code; the result and the error details stay in the interpreter for the
  // methods below. The length is passed explicitly so that a NUL byte in the command does not cut
  // it short.
  int Evaluate(const std::string& command) {
    return Tcl_EvalEx(interp_, command.data(), static_cast<int>(command.size()), 0);
  }
  // The bytes belong to the interpreter's result object, which the next evaluation replaces, so
  // they are copied out.
  std::string Result() const {
    int length = 0;
    const char* text = Tcl_GetStringFromObj(Tcl_GetObjResult(interp_), &length);
    return std::string(text, length);  // a NUL byte of a word included
  }
  // Tcl_GetVar gives null while the variable does not exist; that becomes an empty string.
  std::string ErrorInfo() const {
    const char* info = Tcl_GetVar(interp_, "errorInfo", TCL_GLOBAL_ONLY);
    return info ? info : "";
  }
  // Has a meaning right after Evaluate returned TCL_ERROR.
  int ErrorLine() const { return Tcl_GetErrorLine(interp_); }
  // Lets Tcl do the quoting, so that the text has exactly the form a script's list has when it
  // comes back as a result: the words a and "b c" give a {b c}. It leaves the interpreter's result
  // alone.
  std::string List(const std::vector<std::string>& words) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& word : words) {
      Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
    }
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(list, &length);
    std::string text(bytes, length);
    // Nobody took a reference to the new list, so this single release frees it. The bytes belong
    // to the list and were copied on the line before the release.
    Tcl_DecrRefCount(list);
    return text;
  }

 private:
  Tcl_Interp* interp_;
};

// Every procedure notes the words it was called with; FileEnd returns the
// notes and clears them.
const char* const kRecordingProcedures =
    "set ::calls {}\n"
    "foreach p {FileBeginning FileEnd Condition FunctionBeginning DecisionPath FunctionReturn FunctionEnd\n"
    "           FileBeforeOpen FileAfterClose ClassBeginning ClassEnd Exception SwitchBeginning\n"
    "           AddStaPseudocode AddStaDDP JavaFor15Ddp} {\n"
    "  proc $p args { lappend ::calls [info level 0]; return {} }\n"
    "}\n"
    "proc FileEnd {} { set r $::calls; set ::calls {}; return $r }\n";

// Both interpreters run the same recording script. Each case is done twice, as command text in the
// reference and as a probe call, and the recorded words must be equal. Nothing is written down
// about which texts fail; the reference decides.
TEST_F(TclProbesTest, ProceduresReceiveTheWordsOfTheCommandText) {
  std::string file = WriteTclFile("words", kRecordingProcedures);
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  Reference reference(kRecordingProcedures);

  using Probe = std::function<ProbeResult(TclProbes&)>;
  // The two members describe the same call: the command as one would type it in Tcl, and the probe
  // call that must have its effect.
  struct Case {
    std::string command;
    Probe probe;
  };
  // These calls take no difficult text. The last two also show the name being split before it is
  // sent: A::f without a qualifier arrives as f and A.
  std::vector<Case> cases = {
      {"FileBeginning ", [](TclProbes& p) { return p.FileBeginning(); }},
      {"FunctionReturn ", [](TclProbes& p) { return p.FunctionReturn(); }},
      {"FunctionEnd", [](TclProbes& p) { return p.FunctionEnd(); }},
      {"ClassEnd", [](TclProbes& p) { return p.ClassEnd(); }},
      {"SwitchBeginning -1", [](TclProbes& p) { return p.SwitchBeginning(-1); }},
      {"FunctionBeginning {f} 7 {A} {    }", [](TclProbes& p) { return p.FunctionBeginning("A::f", 7, "", "    "); }},
      {"ClassBeginning {Inner} 3 {Outer}", [](TclProbes& p) { return p.ClassBeginning("Outer::Inner", 3, ""); }},
  };
  // Texts chosen for braces, backslashes, substitution characters, control characters and
  // non-ASCII bytes. Those with a NUL need an explicit length, or the string would end there. None
  // has a backslash directly before a newline, because command text and probe differ in that case;
  // the next test covers it.
  const std::string texts[] = {
      "",          "a > 0",          "c == '{'",        "{x}",          "}{",         "a{",
      "x\\",       "x\\\\",          "\\{",             "\\}",          "s == \"\\\\{\"",
      "a\\\r\nb",  "$v [cmd] \"q\" ;# c", "one\ntwo", "tab\tend",  "\\n\\t\\x41\\u00e9", "\xc3\xa9t\xc3\xa9",
      std::string("a\0b", 3), std::string("{\0}", 3), std::string("\\\0", 2),
  };
  // Conditions go into the command through QuoteWord, while indentations and class names stand
  // between bare braces. A text such as }{ is therefore carried as a condition but breaks the
  // command as an indentation, since {}{} has characters after its closing brace. A text ending in
  // one backslash fails even when quoted: in {x\} the backslash hides the closing brace.
  for (const std::string& t : texts) {
    cases.push_back({"Condition 12 If Else 3 4 " + QuoteWord(t),
                     [t](TclProbes& p) { return p.Condition(12, "If", "Else", 3, 4, t); }});
    cases.push_back({"JavaFor15Ddp 5 For-Loop 2 " + QuoteWord(t),
                     [t](TclProbes& p) { return p.JavaFor15Ddp(5, "For-Loop", 2, t); }});
    cases.push_back({"Exception 8 Synchronized 6 " + QuoteWord(t),
                     [t](TclProbes& p) { return p.Exception(8, "Synchronized", 6, t); }});
    cases.push_back({"DecisionPath 9 Else-Case 4 " + QuoteWord(t) + " {" + t + "} 2",
                     [t](TclProbes& p) { return p.DecisionPath(9, "Else-Case", 4, t, t, 2); }});
    // The qualifier N keeps the name from being split, so the whole text is sent as the name.
    cases.push_back({"FunctionBeginning " + QuoteWord(t) + " 7 {N} {" + t + "}",
                     [t](TclProbes& p) { return p.FunctionBeginning(t, 7, "N", t); }});
    cases.push_back({"ClassBeginning {" + t + "} 3 {N}", [t](TclProbes& p) { return p.ClassBeginning(t, 3, "N"); }});
    // AddStaDDP returns a status instead of a text. The lambda turns it into a ProbeResult so that
    // the loop below can treat it like the others; it names its return type because its two return
    // statements differ in type.
    cases.push_back({"AddStaDDP 3 End-Repeat 1 " + QuoteWord(t), [t](TclProbes& p) -> ProbeResult {
                       if (p.AddStaDDP(3, "End-Repeat", 1, t) != 0) return std::nullopt;
                       return p.ResultString();
                     }});
  }

  for (const Case& c : cases) {
    // The reference goes first, as its status selects which of the two branches checks the probe.
    int status = reference.Evaluate(c.command);
    ::testing::internal::CaptureStderr();
    ProbeResult result = c.probe(*probes);
    std::string err = ::testing::internal::GetCapturedStderr();
    if (status == TCL_OK) {
      ASSERT_TRUE(result) << c.command << "\n" << err;
      reference.Evaluate("FileEnd");
      // FileEnd hands over the notes and clears them, so it is called in both interpreters to
      // leave them empty for the next case. The fallback "failed" equals no expected text, so a
      // probe that returned nothing shows up as a plain mismatch.
      EXPECT_EQ(probes->FileEnd().value_or("failed"), reference.Result()) << c.command;
    } else {
      // A text the command cannot carry fails as the command text fails.
      EXPECT_FALSE(result) << c.command;
      // A command that cannot be parsed runs no procedure, so neither interpreter has notes to
      // clear here. The message Tcl left must be the same in both.
      EXPECT_EQ(probes->ResultString(), reference.Result()) << c.command;
      // AddStaDDP writes nothing to stderr on failure, so the report is compared for the other
      // probes alone.
      if (!c.command.starts_with("AddStaDDP")) {
        EXPECT_EQ(err, "Error during tcl evaluation\n\"" + file + "\", line " +
                           std::to_string(reference.ErrorLine()) + ": " + reference.ErrorInfo() + "\n")
            << c.command;
      }
    }
  }

  // The pseudocode arrives as it was given: no character of it is substituted.
  for (const std::string& t : texts) {
    // This probe takes even the texts that command text cannot carry, such as x followed by one
    // backslash. The expected value is a list in a list: the notes hold one call, and that call is
    // itself a list of two words.
    EXPECT_EQ(probes->AddStaPseudocode(t), 0) << t;
    EXPECT_EQ(probes->FileEnd().value_or("failed"), reference.List({reference.List({"AddStaPseudocode", t})})) << t;
  }
}

// A line continued inside a text (a condition, a name) reaches the procedure
// as it was read, where the command text would give one blank for the
// backslash-newline and the blanks after it.
TEST_F(TclProbesTest, BackslashNewlineArrivesAsRead) {
  std::string file = WriteTclFile("continued", kRecordingProcedures);
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  // Needed for its List method alone, so its script is empty.
  Reference reference("");
  // A NUL byte in the text changes nothing.
  for (const std::string& t : {std::string("a \\\n    b"), std::string("s == \"x\\\ny\""),
                              std::string("ar\\\ngc > 1 || c == '{'"), std::string("a \\\n\0b", 6)}) {
    std::string quoted = QuoteWord(t);
    // QuoteWord's outer braces are syntax and do not reach the procedure, so the first and last
    // characters are cut off. For a text with '{' the rest still has the added backslash, and that
    // is what arrives.
    std::string sent = quoted.substr(1, quoted.size() - 2);  // with the backslash before each brace
    ASSERT_TRUE(probes->Condition(12, "If", "Else", 3, 4, t)) << t;
    ASSERT_TRUE(probes->DecisionPath(9, "Case", 4, t, "  ", 2)) << t;
    ASSERT_TRUE(probes->FunctionBeginning(t, 7, "N", " ")) << t;
    EXPECT_EQ(probes->AddStaDDP(3, "Else", 1, t), 0) << t;
    // The four calls above have piled up in the notes, so one FileEnd returns them together in
    // call order. The indentation is sent as given, two blanks in DecisionPath and one in
    // FunctionBeginning.
    EXPECT_EQ(probes->FileEnd().value_or("failed"),
              reference.List({reference.List({"Condition", "12", "If", "Else", "3", "4", sent}),
                              reference.List({"DecisionPath", "9", "Case", "4", sent, "  ", "2"}),
                              reference.List({"FunctionBeginning", sent, "7", "N", " "}),
                              reference.List({"AddStaDDP", "3", "Else", "1", sent})}))
        << t;
  }
}

// Covers procedures that end in an unusual way: loop codes, custom codes, returns through several
// levels, errors with their own trace, a wrong argument count, and a procedure that deletes
// itself. The probe call has to follow whatever Tcl makes of the same command.
TEST_F(TclProbesTest, MisbehavingProceduresFailAsTheirCommandTextFails) {
  const std::string bodies[] = {
      "proc Condition {line kind endKind t f c} { return -code break }",
      "proc Condition {line kind endKind t f c} { return -code continue }",
      "proc Condition {line kind endKind t f c} { return -code 7 seven }",
      "proc Condition {line kind endKind t f c} { return -level 2 up }",
      "proc Condition {line kind endKind t f c} { return -level 2 -code error -errorcode {A B} down }",
      "proc Condition {line kind endKind t f c} { return -level 3 deep }",
      "proc Condition {line kind endKind t f c} { return -level 2 -code break }",
      "proc Condition {line kind endKind t f c} { error msg {given info} }",
      "proc Condition {line kind endKind t f c} { return -code error -errorinfo {from return} x }",
      "proc Condition {line kind} { }",
      "proc Condition {line kind endKind t f c} { helper }\nproc helper {} { error [string repeat x 200] }",
      "proc Condition {line kind endKind t f c} { rename Condition {}; error gone }",
  };
  const std::string command = "Condition 4 If Else 2 3 {a > 0}";
  for (const std::string& body : bodies) {
    // The body comes last so that its Condition replaces the recording one of the same name.
    std::string script = std::string(kRecordingProcedures) + body + "\n";
    // Both interpreters are new for each body, because a body may alter its interpreter for good:
    // the last one renames Condition away.
    std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", WriteTclFile("misbehaving", script), variables);
    ASSERT_TRUE(probes);
    Reference reference(script);
    int status = reference.Evaluate(command);
    ::testing::internal::CaptureStderr();
    ProbeResult result = probes->Condition(4, "If", "Else", 2, 3, "a > 0");
    std::string err = ::testing::internal::GetCapturedStderr();
    // Success and failure are both allowed outcomes here; what matters is that the probe agrees
    // with the reference. An ASSERT, since the checks below depend on which of the two it was.
    ASSERT_EQ(result.has_value(), status == TCL_OK) << body;
    if (result) {
      EXPECT_EQ(*result, reference.Result()) << body;
      continue;
    }
    EXPECT_EQ(probes->ResultString(), reference.Result()) << body;
    // Looks for the complete trace, from the colon after the line number to the final newline. The
    // line number itself is left to other tests.
    EXPECT_NE(err.find(": " + reference.ErrorInfo() + "\n"), std::string::npos) << body << "\n" << err;
  }
}

// A procedure whose body just returns a fixed text can be answered without running it, but the
// answer must change as soon as the script redefines, renames or deletes the procedure. FileEnd
// returns Tcl's count of executed commands, which makes the skipped evaluation visible.
TEST_F(TclProbesTest, ConstantProceduresAreNotEvaluatedAndFollowRedefinition) {
  std::string file = WriteTclFile(
      "constant", std::string(kEchoProcedures) +
                      "proc SwitchBeginning {depth} { return \"k\" }\n"
                      "proc FunctionReturn {} {}\n"
                      "proc FileEnd {} { info cmdcount }\n"
                      // Each FileBeginning changes the procedures a little more.
                      "set ::step 0\n"
                      "proc FileBeginning {} {\n"
                      "  switch [incr ::step] {\n"
                      "    1 { proc SwitchBeginning {depth} { return {k2} } }\n"
                      "    2 { rename SwitchBeginning {}; proc other {d} { return k3 }; rename other SwitchBeginning }\n"
                      "    3 { rename SwitchBeginning {} }\n"
                      "    4 { proc SwitchBeginning {depth} { return k4 }\n"
                      "        rename return ::tcl_return; proc return {args} { ::tcl_return -level 2 R } }\n"
                      "  }\n"
                      "}\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  EXPECT_EQ(probes->SwitchBeginning(1).value_or("failed"), "k");
  // An empty body counts as a constant too, and its result is an empty text, not a missing one.
  EXPECT_EQ(probes->FunctionReturn().value_or("failed"), "");
  // Calls of procedures that only return a constant evaluate no command.
  int before = std::stoi(probes->FileEnd().value_or("0"));
  for (int i = 0; i < 10; ++i) {
    probes->SwitchBeginning(i);
    probes->FunctionReturn();
  }
  int after = std::stoi(probes->FileEnd().value_or("0"));
  int nothing = std::stoi(probes->FileEnd().value_or("0"));
  // The second difference is the cost of a FileEnd call by itself. Say that is 2 and the first
  // count is 100: the others are 102 and 104 if the twenty calls in the loop ran nothing, whereas
  // one command per call would make the second count 122.
  EXPECT_EQ(after - before, nothing - after);

  // In the order of the script's steps: step 1 redefines SwitchBeginning with proc, step 2 deletes
  // it and renames another procedure to its name. Each FileBeginning call advances one step, so
  // adding a call would shift the rest of the test.
  const char* expected[] = {"k2", "k3"};
  for (const char* text : expected) {
    probes->FileBeginning();
    EXPECT_EQ(probes->SwitchBeginning(1).value_or("failed"), text);
  }
  probes->FileBeginning();
  ::testing::internal::CaptureStderr();
  // Step 3 has deleted the procedure. The call must fail as in Tcl and not return the remembered
  // k3.
  EXPECT_FALSE(probes->SwitchBeginning(1));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("invalid command name \"SwitchBeginning\""), std::string::npos) << err;
  // A body's "return" is Tcl's own only while nobody replaces it.
  probes->FileBeginning();
  // The script's own return leaves two levels at once, itself and its caller, so SwitchBeginning
  // yields R. A result of k4 would mean that the body was still taken for a constant.
  EXPECT_EQ(probes->SwitchBeginning(1).value_or("failed"), "R");
}

TEST_F(TclProbesTest, ConstantProceduresThatCannotBeSkipped) {
  // Each still behaves as a call: a wrong number of arguments fails, and an
  // execution trace runs.
  std::string file = WriteTclFile("unskippable", std::string(kEchoProcedures) +
                                                     "proc SwitchBeginning {} { return k }\n"
                                                     "proc FunctionEnd {} { return k }\n"
                                                     "trace add execution FunctionEnd enter {apply {args {incr ::seen}}}\n"
                                                     "set ::seen 0\n"
                                                     "proc FileEnd {} { return $::seen }\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  ::testing::internal::CaptureStderr();
  // The body is constant, but the procedure takes no argument while the probe passes the brace
  // depth, so Tcl rejects the call.
  EXPECT_FALSE(probes->SwitchBeginning(1));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("wrong # args: should be \"SwitchBeginning\""), std::string::npos) << err;
  // Called twice so that a result remembered from the first call would show: the trace would then
  // have counted 1 instead of the 2 expected below.
  EXPECT_EQ(probes->FunctionEnd().value_or("failed"), "k");
  EXPECT_EQ(probes->FunctionEnd().value_or("failed"), "k");
  EXPECT_EQ(probes->FileEnd().value_or("failed"), "2");
}

TEST_F(TclProbesTest, FileProbesWithoutResultStillRun) {
  std::string file = WriteTclFile("log", std::string(kEchoProcedures) +
                                                 "proc FileBeforeOpen {} { error before }\n"
                                                 "proc FileAfterClose {} { error after }\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  ::testing::internal::CaptureStderr();
  // These two probes return void, so stderr is the one place where their errors can be seen. Both
  // reports land in the same capture.
  probes->FileBeforeOpen();
  probes->FileAfterClose();
  std::string err = ::testing::internal::GetCapturedStderr();
  // The line is the Tcl file's: each procedure stands on a line of its own.
  EXPECT_NE(err.find("line 6: before\n"), std::string::npos) << err;
  EXPECT_NE(err.find("line 7: after\n"), std::string::npos) << err;
  EXPECT_NE(err.find("invoked from within\n\"FileBeforeOpen\"\n"), std::string::npos) << err;
  // The trace quotes the command text exactly, and this one ends in a blank while the one above
  // does not.
  EXPECT_NE(err.find("invoked from within\n\"FileAfterClose \"\n"), std::string::npos) << err;
}

TEST_F(TclProbesTest, ErrorLineIsTheLineOfTheFailingCommandInTheTclFile) {
  // Written before the main script, whose last line sources it while Create runs.
  std::string helpers = WriteTclFile("helpers", "proc ClassEnd {} {\n  error elsewhere\n}\n");
  std::string file = WriteTclFile("lines", std::string(kEchoProcedures) +    // lines 1-5
                                               "proc Condition {line kind endKind t f c} {\n"  // 6
                                               "  set x 1\n"
                                               "  helper\n"                                   // 8
                                               "}\n"
                                               "proc helper {} {\n"
                                               "  error deep\n"
                                               "}\n"
                                               "source " + helpers + "\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(probes->Condition(4, "If", "Else", 2, 3, "a"));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Error during tcl evaluation\n\"" + file + "\", line 8: deep\n", 0), 0u) << err;
  EXPECT_NE(err.find("(procedure \"helper\" line 2)\n    invoked from within\n\"helper\"\n"
                     "    (procedure \"Condition\" line 3)\n"),
            std::string::npos)
      << err;

  // A procedure defined in another file keeps the line Tcl gives.
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(probes->ClassEnd());
  err = ::testing::internal::GetCapturedStderr();
  // The error stands in the second line of ClassEnd, yet 1 is reported: that is Tcl's line within
  // the command text of the call, which has a single line.
  EXPECT_EQ(err.rfind("Error during tcl evaluation\n\"" + file + "\", line 1: elsewhere\n", 0), 0u) << err;
}

TEST_F(TclProbesTest, LinkedVariablesFollowTheDriverAndAreReadOnly) {
  std::string file = WriteTclFile("vars", std::string(kEchoProcedures) +
                                                  "proc FileBeginning {} {\n"
                                                  "  global InstrDate InstrFile OrigFile Language\n"
                                                  "  return \"$InstrDate|$InstrFile|$OrigFile|$Language\"\n"
                                                  "}\n"
                                                  "proc FileEnd {} { global InstrFile; set InstrFile x }\n");
  // Assigned before Create, so the first FileBeginning already sees them. instrDate is left alone
  // and shows its default text.
  variables.instrFile = "out/a.inst.c";
  variables.origFile = "a.c";
  variables.language = 2;
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  EXPECT_EQ(probes->FileBeginning().value_or("failed"), "mm/dd/yy-00:00:00|out/a.inst.c|a.c|2");

  // Long values, reassigned between calls, are seen whole.
  variables.instrDate = "01/02/20-03:04:05";
  // The new value has 10000 characters where the old one had 3, so storage sized for the first
  // value would not hold it. No call tells the probe layer about the change.
  variables.origFile = std::string(10000, 'o');
  EXPECT_EQ(probes->FileBeginning().value_or("failed"),
            "01/02/20-03:04:05|out/a.inst.c|" + variables.origFile + "|2");

  ::testing::internal::CaptureStderr();
  // FileEnd tries to set InstrFile from the script. The probe fails, and the FileBeginning after
  // it shows that the value has not changed.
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
  EXPECT_EQ(err.rfind("Error during tcl evaluation\n\"" + file + "\", line 8: bad a\n    while executing\n", 0), 0u)
      << err;
  EXPECT_NE(err.find("\"Condition 4 If Else 2 3 {a}\"\n"), std::string::npos) << err;

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(probes->ClassEnd());
  err = ::testing::internal::GetCapturedStderr();
  // An error with an empty message gets a placeholder, so the report still has text after the
  // colon.
  EXPECT_NE(err.find(": (no tcl error message available)\n"), std::string::npos) << err;

  // The static-description calls report nothing: their callers do.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(probes->AddStaDDP(1, "Else", 1, "x"), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The message stays available after the failed call, which is how a caller can report it.
  EXPECT_EQ(probes->ResultString(), "nope");
}

// Create returns null when the script fails to evaluate or lacks a required procedure, and says
// why on stderr. The first script lacks FileEnd and Exception, and the message names FileEnd.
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
    // The path is not known until the script is written, so the table has a placeholder; 6 is its
    // length.
    if (std::size_t at = start.find("<file>"); at != std::string::npos) start.replace(at, 6, file);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(TclProbes::Create("vrinst", file, variables)) << c.name;
    std::string err = ::testing::internal::GetCapturedStderr();
    // Compares the beginning alone, since a Tcl trace may follow the lines given in the table.
    EXPECT_EQ(err.rfind(start, 0), 0u) << c.name << ": " << err;
  }
}

// The Tcl variable AddStaPseudocodePrefixes filters the pseudocode: a line goes to the procedure
// if it begins with one of the listed prefixes. With no variable, or one that cannot be read as a
// list, every line is sent; an empty list sends none.
TEST_F(TclProbesTest, PseudocodePrefixesChooseTheLinesSent) {
  // Each FileBeginning runs the next setup; FileEnd returns the lines
  // AddStaPseudocode received since.  "!lab" fails whenever it is sent.
  std::string file = WriteTclFile(
      "prefixes", std::string(kEchoProcedures) +
                      "set ::step -1\n"
                      "set ::stopAt {}\n"
                      "proc FileBeginning {} { set ::sent {}; uplevel #0 [lindex $::setups [incr ::step]] }\n"
                      "proc FileEnd {} { return $::sent }\n"
                      "proc AddStaPseudocode {w} {\n"
                      "  lappend ::sent $w\n"
                      "  if {$w eq $::stopAt} { set ::AddStaPseudocodePrefixes :FIN }\n"
                      "  if {$w eq {!lab}} { error failed }\n"
                      "}\n"
                      "set ::setups {\n"
                      "  {unset -nocomplain AddStaPseudocodePrefixes}\n"
                      "  {set AddStaPseudocodePrefixes {:RETU !*CD*}}\n"
                      "  {set AddStaPseudocodePrefixes {}}\n"
                      "  {set AddStaPseudocodePrefixes {{} :RETU}}\n"
                      "  {set AddStaPseudocodePrefixes {:R !}}\n"
                      "  {set AddStaPseudocodePrefixes \"\\{\"}\n"
                      "  {unset AddStaPseudocodePrefixes; set AddStaPseudocodePrefixes(x) :RETU}\n"
                      "  {unset AddStaPseudocodePrefixes\n"
                      "   proc p {} { upvar #0 AddStaPseudocodePrefixes v; set v !lab }; p}\n"
                      "  {set AddStaPseudocodePrefixes {{}}; set ::stopAt !*CD*}\n"
                      "}\n");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  const std::vector<std::string> lines = {":RETU ;#3.\n", "!*CD*", ":RIEN /1 ;#4.\n", "!lab", ":FIN ;#5."};
  struct Case {
    const char* what;
    std::vector<int> sent;  // indexes into lines
  };
  const Case cases[] = {
      {"no variable", {0, 1, 2, 3, 4}},
      {"two prefixes", {0, 1}},
      {"an empty list", {}},
      {"an empty prefix", {0, 1, 2, 3, 4}},
      {"short prefixes", {0, 1, 2, 3}},
      {"not a list", {0, 1, 2, 3, 4}},
      {"an array", {0, 1, 2, 3, 4}},
      {"set again after unset, through upvar", {3}},
      {"changed by AddStaPseudocode itself", {0, 1, 4}},
  };
  for (const Case& c : cases) {
    probes->FileBeginning();
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      bool sent = std::find(c.sent.begin(), c.sent.end(), static_cast<int>(i)) != c.sent.end();
      // The procedure notes a line before it fails, so !lab belongs to the expected list whenever
      // it is sent.
      if (sent) expected.push_back(lines[i]);
      // A line not sent succeeds; a sent one fails as its procedure does.
      EXPECT_EQ(probes->AddStaPseudocode(lines[i]), sent && lines[i] == "!lab" ? TCL_ERROR : TCL_OK)
          << c.what << ": " << lines[i];
    }
    Reference list("");
    EXPECT_EQ(probes->FileEnd().value_or("failed"), list.List(expected)) << c.what;
  }
}

TEST_F(TclProbesTest, JavaFor15DdpIsNotRequired) {
  std::string file = WriteTclFile("nojava", std::string(kEchoProcedures) + "rename JavaFor15Ddp {}\n");
  // Renaming to an empty name deletes the procedure. Create succeeds all the same, and the lack
  // shows when the probe is called.
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(probes->JavaFor15Ddp(3, "For-Loop", 2, "String s : l"));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("invalid command name \"JavaFor15Ddp\""), std::string::npos) << err;
}

// Covers commands and variables that come from Tcl's script library, used while the file is
// evaluated as well as later from a probe. Scripts that install their own unknown or package
// handler must keep it: in the first such case ::tcl_library is read between two unknown commands,
// and the script's handler still answers the second.
TEST_F(TclProbesTest, TclLibraryIsThereWhenTheProbeFileNeedsIt) {
  struct Case {
    std::string text, fileEnd;
  } cases[] = {
      {"proc FileEnd {} { clock format 0 -format %Y -gmt 1 }\n", "1970"},
      {"set ::y [clock format 86400 -format %d -gmt 1]\nproc FileEnd {} { return $::y }\n", "02"},
      {"proc FileEnd {} { expr {[package require msgcat] ne {}} }\n", "1"},
      {"set ::n [llength $auto_path]\nproc FileEnd {} { expr {$::n > 0} }\n", "1"},
      {"proc FileEnd {} { info exists ::tcl_library }\n", "1"},
      {"proc FileEnd {} { catch parray m; return $m }\n", "wrong # args: should be \"parray a ?pattern?\""},
      {"proc FileEnd {} { catch {nosuch 1} m; return $m }\n", "invalid command name \"nosuch\""},
      // What the probe file defines itself is not replaced by the library's.
      {"proc unknown args { return \"U:$args\" }\n"
       "proc FileEnd {} { set a [nosuch 1]; set l [file tail $::tcl_library]; return \"$a|$l|[nosuch 2]\" }\n",
       "U:nosuch 1|tcl8.6|U:nosuch 2"},
      // ... nor the one it wraps around the unknown it found.
      {"rename unknown _unknown\n"
       "proc unknown args { if {[lindex $args 0] eq {mine}} { return M } ; uplevel 1 [list _unknown {*}$args] }\n"
       "proc FileEnd {} { catch parray m; return \"[mine]|$m|[catch {nosuch 1}]\" }\n",
       "M|wrong # args: should be \"parray a ?pattern?\"|1"},
      {"package unknown {apply {{args} {set ::asked $args}}}\n"
       "proc FileEnd {} { catch {package require nosuch 1.2}; set l [file tail $::tcl_library]; \n"
       "  catch {package require other}; return \"$::asked|$l\" }\n",
       "other 0-|tcl8.6"},
  };
  for (const Case& c : cases) {
    // The case text follows the echo procedures, so its FileEnd replaces theirs and its result is
    // the value checked.
    std::string file = WriteTclFile("lib", std::string(kEchoProcedures) + c.text);
    std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
    ASSERT_TRUE(probes) << c.text;
    EXPECT_EQ(probes->FileEnd().value_or("failed"), c.fileEnd) << c.text;
  }
}

// vrinst::replace_file acts as file rename -force on files: into a new path,
// over a file, and not over a directory or from a path that is missing.
TEST_F(TclProbesTest, ReplaceFileRenamesOverFilesAndReportsFailuresAsFileRename) {
  vrinst::testing::TempDirectory directory("replace_file");
  const std::string& d = directory.path();
  // The name is appended directly, so the directory's path has to end in a separator. The script
  // later uses this directory as a target that must not be replaced.
  std::filesystem::create_directory(d + "directory");
  std::string file = WriteTclFile("replace", std::string(kEchoProcedures) + R"(
proc write {path text} { set f [open $path w]; puts -nonewline $f $text; close $f }
proc read_file {path} { set f [open $path]; set t [read $f]; close $f; return $t }
proc FileEnd {} {
  set d [file dirname $::InstrFile]
  set r {}
  write $d/new.tmp one
  lappend r [catch {vrinst::replace_file $d/new.tmp $d/new} m] $m [read_file $d/new] [file exists $d/new.tmp]
  write $d/over.tmp two
  lappend r [catch {vrinst::replace_file $d/over.tmp $d/new} m] $m [read_file $d/new] [file exists $d/over.tmp]
  lappend r [catch {vrinst::replace_file $d/missing $d/new} m] [string map [list $d/ {}] $m] [read_file $d/new]
  write $d/dir.tmp three
  lappend r [catch {vrinst::replace_file $d/dir.tmp $d/directory} m] [file isdirectory $d/directory] \
      [read_file $d/dir.tmp]
  lappend r [catch {vrinst::replace_file $d/dir.tmp} m] $m
  return $r
}
)");
  // The script derives its working directory from this path with file dirname; the named file
  // itself need not exist.
  variables.instrFile = d + "a.inst.c";
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  // Each group starts with the status from catch. The first two renames succeed, leaving one and
  // then two in the target and no source file. The missing source leaves the target at two, and
  // the directory target stays a directory while its source keeps three. The script strips the
  // directory from the error message, so the expected text does not depend on the temporary path.
  EXPECT_EQ(probes->FileEnd().value_or("failed"),
            "0 {} one 0 0 {} two 0 1 {error renaming \"missing\" to \"new\": no such file or directory} two "
            "1 1 three 1 {wrong # args: should be \"vrinst::replace_file from to\"}");
}

// vrinst::conditions is in every interpreter; the condition a probe
// receives comes back in pieces exactly as written, nothing in it
// substituted (a command, a variable, a backslash before a brace).
TEST_F(TclProbesTest, ConditionsCommandSplitsTheTextAsWrittenInEveryInterpreter) {
  // Condition returns three things: the pieces joined with bars, the structure, and 1 if the
  // pieces put together again give the received text. The pieces alternate between surrounding
  // text and conditions, beginning and ending with surrounding text, which may be empty.
  std::string file = WriteTclFile("conditions", std::string(kEchoProcedures) + R"(
set x never
proc Condition {line kind endKind trueDdp falseDdp condition} {
  lassign [vrinst::conditions C++ $condition] pieces structure
  return [list [join $pieces |] $structure [expr {[join $pieces ""] eq $condition}]]
}
proc FileEnd {} {
  set r {}
  foreach call {{vrinst::conditions C} {vrinst::conditions C a b c} {vrinst::conditions Tcl a}} {
    lappend r [catch $call m] $m
  }
  lappend r [vrinst::conditions Java {a & b || !c}] [vrinst::conditions C {}]
  return $r
}
)");
  std::unique_ptr<TclProbes> probes = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(probes);
  Reference reference("");
  // The && inside the lambda's braces does not split, and those braces show the backslash added on
  // the way to Tcl. In a = $b && c the assignment binds more loosely than &&, so the whole text is
  // one condition with the structure 1.
  struct Case {
    std::string text, pieces, structure;
  } cases[] = {
      {"[exec false] && $x", "|[exec false]| && |$x|", "(1&&2)"},
      {"f(\"[x]\") || !($y && [set x 1])", "|f(\"[x]\")| || !(|$y| && |[set x 1]|)", "(1||!(2&&3))"},
      {"[&]{ return a && b; }() && c\\\n", "|[&]\\{ return a && b; \\}()| && |c|\\\n", "(1&&2)"},
      {"a = $b && c", "|a = $b && c|", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probes->Condition(3, "If", "Else", 2, 3, c.text).value_or("failed"),
              reference.List({c.pieces, c.structure, "1"}))
        << c.text;
  }
  std::string errors =
      "1 {wrong # args: should be \"vrinst::conditions language text\"} "
      "1 {wrong # args: should be \"vrinst::conditions language text\"} "
      "1 {unknown language \"Tcl\": must be C, C++ or Java} ";
  // A single & does not split, so the Java text has two conditions, a & b and c, with the negation
  // kept in the text between them. An empty text still counts as one condition, an empty one
  // between two empty pieces.
  EXPECT_EQ(probes->FileEnd().value_or("failed"), errors + "{{{} {a & b} { || !} c {}} (1||!2)} {{{} {} {}} 1}");
  // A second interpreter has its own.
  std::unique_ptr<TclProbes> second = TclProbes::Create("vrinst", file, variables);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->FileEnd().value_or("failed"), errors + "{{{} {a & b} { || !} c {}} (1||!2)} {{{} {} {}} 1}");
}

}  // namespace
}  // namespace vrinst
