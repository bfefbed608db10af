// switch, case and default.  A block is opened in front of the switch for the
// SwitchBeginning text and closed after the switch's '}'; every group of case
// labels gets a "Case" decision before its first statement (written by
// EmitPendingCaseDecision), and the default label, written or added, an
// "Else-Case" decision.
#include <string>

#include "engine/engine.h"

namespace vrinst {

// switch ( selector ) {
void Engine::HandleSwitch() {
  if (!ReadStatementHead()) return;

  // Peek at the body: only a block is instrumented.  The header stays read.
  ScanSnapshot noted = scanner.TakeSnapshot();
  std::string lookahead;
  int token = SkipToStatement(lookahead);
  CheckLookahead(token, run.tokenLine, run.echoText);
  reader.RollBack(lookahead);
  scanner.RestoreSnapshot(noted);

  std::string header = run.echoText + run.pendingText + run.innerText + ")";
  bool arrows = token == '{' && language == LANGUAGE_JAVA && PeekArrowLabels();
  if (arrows) {
    // switch (x) { case A -> ...; default -> ...; }   also as an expression,
    // where no block may stand in front of it, and where the arms are
    // expressions that no decision text may precede.
    if (!state.preprocessorStack.empty()) CountSwitchOpened();
    SwitchRecord record{false, false, run.tokenBraceDepth, run.innerText, std::string(), 0};
    record.instrumented = false;
    state.switchStack.push_back(record);
    Write(header);
    diagnostics.ReportMessage(SEVERITY_WARNING, 1015, file.inputPath, run.tokenLine,
                              "'" + run.echoText +
                                  "' statement with '->' labels\n"
                                  "\t\t\t    ---->It and it's cases will not be instrumented!");
    scan.captureMode = false;
    return;
  }
  if (token != '{') {
    Write("\n" + run.tokenIndent + header);
    diagnostics.ReportMessage(SEVERITY_WARNING, 1025, file.inputPath, run.tokenLine,
                              "'" + run.echoText +
                                  "' statement contains only one simple statement\n"
                                  "\t\t\t    ---->It and it's cases will not be instrumented!\n"
                                  "\t\t\t    ---->Use second mode tool execution in order to achieve correct results!");
    scan.captureMode = false;
    return;
  }

  if (!state.preprocessorStack.empty()) CountSwitchOpened();
  int depth = run.tokenBraceDepth;
  state.switchStack.push_back(SwitchRecord{false, false, depth, run.innerText, std::string(), 0});
  Write("{\n" + run.tokenIndent);
  WriteProbeResult(probes.SwitchBeginning(depth));
  Write("\n" + run.tokenIndent + header);
  EmitPseudocodeLine(":SWCH", run.tokenLine);
  scan.captureMode = false;
}

// case label :
// default :
void Engine::HandleCaseDefault(int token) {
  scan.captureMode = true;
  if (token == TOKEN_DEFAULT) {
    // `= default;` of C++ and Java's default methods are no labels: without a
    // ':' next, reading on to the next colon would swallow unrelated code.
    std::string whiteSpace;
    std::string next;
    int peek = reader.SkipWhiteSpace(whiteSpace, next);
    reader.RollBack(whiteSpace + next);
    RestoreSnapshot();
    if (peek != ':') {
      Write(run.echoText);
      scan.captureMode = false;
      return;
    }
  }

  std::string colonText;
  int stop = language == LANGUAGE_JAVA ? ReadCaseLabel(run.pendingText, colonText)
                                       : reader.ReadUntilToken(run.pendingText, ':', colonText);
  CheckLookahead(stop, run.tokenLine, run.echoText);
  Write(run.echoText + run.pendingText + colonText);

  if (state.switchStack.empty()) {
    if (stop == ':') ReportCaseWithoutSwitch(run.tokenLine);
    scan.captureMode = false;
    return;
  }
  SwitchRecord& top = state.switchStack.back();
  if (stop != ':' || !top.instrumented) {
    // An arrow label, or a label of a switch with arrow labels: copied.
    scan.captureMode = false;
    return;
  }
  if (top.caseCondition.empty()) top.caseLine = scan.lineNumber;
  if (token == TOKEN_CASE) {
    top.casePending = true;
    if (!top.caseCondition.empty()) top.caseCondition += " || ";
    top.caseCondition += top.selector + " ==" + run.pendingText;
  } else {
    top.defaultSeen = true;
    top.casePending = false;
    Write("\n" + run.tokenIndent + "\t");
    ++state.ddpCounter;
    WriteProbeResult(probes.DecisionPath(scan.lineNumber, "Else-Case", state.ddpCounter, "otherwise",
                                         DefaultDecisionIndentation(scan.lineIndent), top.braceDepth));
    EmitPseudocodeRaw("!*SD*");
  }
  scan.captureMode = false;
}

// case A, B ->      case A :      (Java)
int Engine::ReadCaseLabel(std::string& out, std::string& stopText) {
  std::string text;
  bool afterMinus = false;
  for (;;) {
    int token = reader.NextToken(text);
    if (token == TOKEN_END) return token;
    if (token == ':') {
      stopText = text;
      return token;
    }
    if (afterMinus && token == '>') {
      out.pop_back();  // the '-' of the arrow
      stopText = "->";
      return token;
    }
    afterMinus = token == '-';
    out += text;
  }
}

// switch ( selector ) {  case A ->     peeks past the brace at the first label
bool Engine::PeekArrowLabels() {
  ScanSnapshot noted = scanner.TakeSnapshot();
  std::string lookahead;
  int token = SkipToStatement(lookahead);  // the '{'
  if (token == '{') token = SkipToStatement(lookahead);
  bool arrows = false;
  if (token == TOKEN_CASE || token == TOKEN_DEFAULT) {
    std::string label;
    std::string stopText;
    token = ReadCaseLabel(label, stopText);
    lookahead += label + stopText;
    arrows = token == '>';
  }
  CheckLookahead(token, run.tokenLine, run.echoText);
  reader.RollBack(lookahead);
  scanner.RestoreSnapshot(noted);
  return arrows;
}

void Engine::ReportCaseWithoutSwitch(int line) {
  diagnostics.ReportMessage(SEVERITY_WARNING, 1024, file.inputPath, line,
                            "'case' or 'default' statement without 'switch' statement before!\n"
                            " \t\t\t    ---->Possible cause is switch with only one simple statement\n"
                            " \t\t\t    ---->Another reason could be using unknown macros to define 'switch' "
                            "statement.\n"
                            " \t\t\t    ---->If so, please add the macros in table of correspondence file and try "
                            "again.\n"
                            " \t\t\t    ---->Will not instrument it!\n");
}

// }      of a switch body without a default label: one is added in front of it
void Engine::WriteImplicitDefault() {
  if (state.switchStack.empty()) return;
  SwitchRecord& top = state.switchStack.back();
  if (top.braceDepth != scan.braceDepth || top.defaultSeen || !top.instrumented) return;
  Write("default:\n" + run.tokenIndent + "\t");
  ++state.ddpCounter;
  WriteProbeResult(probes.DecisionPath(scan.lineNumber, "Else-Case", state.ddpCounter, "otherwise",
                                       DefaultDecisionIndentation(scan.lineIndent), top.braceDepth));
  Write("\n" + run.tokenIndent);
  EmitPseudocodeRaw("!*SD*");
}

// }      of a switch body: closes the block opened in front of the switch
void Engine::CloseSwitch() {
  if (state.switchStack.empty() || state.switchStack.back().braceDepth != scan.braceDepth) return;
  const bool instrumented = state.switchStack.back().instrumented;
  if (instrumented) Write("\n" + run.tokenIndent + "}");
  // A switch opened before the current clause of a conditional block stays
  // open: the block's end removes it.
  if (state.preprocessorStack.empty() || state.preprocessorStack.back().openedCounts.back() != 0) {
    state.switchStack.pop_back();
    if (instrumented) EmitPseudocodeLine(":FISW", run.tokenLine);
  }
  if (!state.preprocessorStack.empty()) CountSwitchClosed();
}

}  // namespace vrinst
