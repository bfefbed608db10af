// Engine state, the main loop, the dispatch table and the actions for ':',
// ';', '?' and '}'.
#include "engine/engine.h"

#include "base/text_utils.h"

namespace vrinst {

Engine::Engine(TokenReader& reader, OutputSink& out, Probes& probes, Diagnostics& diagnostics, FileState& file,
               int language)
    : reader(reader),
      scanner(reader.scanner()),
      scan(reader.scanner().state),
      probes(probes),
      diagnostics(diagnostics),
      file(file),
      language(language),
      out_(out) {
  scanner.SetClient(this);
  ResetEngineState();
}

Engine::~Engine() { scanner.SetClient(nullptr); }

void Engine::ResetEngineState() {
  scan.lineNumber = 1;
  scan.braceDepth = 0;
  scan.parenDepth = 0;
  file.fileBeginningDone = false;
}

void Engine::InstrumentFile() {
  // However the file ends, the next one starts with directives written
  // normally.
  struct CaptureOff {
    ScannerState& scan;
    ~CaptureOff() { scan.captureMode = false; }
  } captureOff{scan};

  for (;;) {
    int token = reader.NextToken(run.tokenText);
    if (token == TOKEN_END) break;
    if (!file.fileBeginningDone && token != TOKEN_BLANK && token != TOKEN_PACKAGE) EnsureFileBeginning();
    EmitPendingCaseDecision(token);

    run.echoText = run.tokenText;
    run.tokenLine = scan.lineNumber;
    run.tokenBraceDepth = scan.braceDepth;
    run.tokenParenDepth = scan.parenDepth;
    run.pendingText.clear();
    run.capturedDirectives.clear();
    run.tokenIndent = scan.lineIndent;

    Dispatch(token);

    run.afterNonJump = !IsJumpKeyword(token);
    if (token == TOKEN_IDENTIFIER) run.lastIdentifier = run.echoText;
  }
}

void Engine::Dispatch(int token) {
  switch (token) {
    case ':':
      return ColonAction();
    case ';':
      return SemicolonAction();
    case '?':
      ++run.openQuestionMarks;
      Write(run.echoText);
      return;
    case '}':
      return ClosingBraceAction();
    case '~':
    case TOKEN_OPERATOR:
    case TOKEN_IDENTIFIER:
    case TOKEN_ELSE:
      return HandleIdentifierGroup(token);
    case TOKEN_IF:
    case TOKEN_WHILE:
      return HandleIfWhile(token);
    case TOKEN_SWITCH:
      return HandleSwitch();
    case TOKEN_CASE:
    case TOKEN_DEFAULT:
      return HandleCaseDefault(token);
    case TOKEN_DO:
      return HandleDo();
    case TOKEN_GOTO:
      return HandleGoto();
    case TOKEN_BREAK:
      return HandleBreak();
    case TOKEN_CONTINUE:
      return HandleContinue();
    case TOKEN_THROW:
      return HandleThrow();
    case TOKEN_RETURN:
      return HandleReturn();
    case TOKEN_FOR:
      return HandleFor();
    case TOKEN_STATIC:
      return HandleStatic();
    case TOKEN_NAMESPACE:
    case TOKEN_CLASS:
    case TOKEN_UNION:
    case TOKEN_STRUCT:
      return HandleScopeHead(token);
    case TOKEN_CATCH:
    case TOKEN_SYNCHRONIZED:
      return HandleCatchSynchronized(token);
    case TOKEN_FINALLY:
      return HandleFinally();
    case TOKEN_TRY:
      return HandleTry();
    case TOKEN_DIRECTIVE:
      return;  // the scanner has written the line already
    case TOKEN_TEMPLATE:
      return HandleTemplate();
    case TOKEN_PACKAGE:
      return HandlePackage();
    default:
      Write(run.echoText);
      return;
  }
}

// label :      (inside a function)   and the ':' of  a ? b : c
void Engine::ColonAction() {
  if (run.openQuestionMarks > 0) {
    --run.openQuestionMarks;
  } else if (!run.lastIdentifier.empty() && state.inFunction) {
    EmitPseudocodeRaw("!" + run.lastIdentifier);
  }
  Write(run.echoText);
}

// statement ;
void Engine::SemicolonAction() {
  bool closesReturn = SemicolonClosesReturn();
  bool noElseFollows = false;
  NoteDoBodyEnd();
  if (!state.inFunction) {
    Write(run.echoText);
  } else {
    if (run.afterNonJump && !closesReturn) EmitPseudocodeLine(":RIEN /1", run.tokenLine);
    if (!state.ifStack.empty() && state.ifStack.back().braceDepth == scan.braceDepth) {
      scan.captureMode = true;
      std::string lookahead;
      int token = LookAheadForElse(lookahead, noElseFollows);
      CheckLookahead(token, run.tokenLine, run.echoText);
      reader.RollBack(lookahead);
      RestoreSnapshot();
      scan.captureMode = false;
    }
    Write(run.echoText);
  }
  // The block around a return belongs inside whatever the ';' closes: a loop
  // wrapper written by the closing below must come after its '}'.
  if (closesReturn) CloseReturnBlock();
  if (state.inFunction) CloseFinishedStatements(run.tokenLine, scan.braceDepth, noElseFollows, false, false);
}

// }   (the scanner has already decremented braceDepth)
void Engine::ClosingBraceAction() {
  scan.captureMode = true;
  // A try whose enclosing block ends here can get no catch any more (it had
  // only a finally, or was a try-with-resources alone); left on the stack it
  // would hide the try of an enclosing handler.
  while (!state.tryStack.empty() && state.tryStack.back().braceDepth > scan.braceDepth) state.tryStack.pop_back();
  EndScope();
  WriteImplicitDefault();
  Write(run.echoText);
  CloseSwitch();
  if (state.inFunction && state.functionDepth == scan.braceDepth) EndFunction();
  NoteDoBodyEnd();
  if (state.inFunction) {
    bool noElseFollows = false;
    bool noCatchFollows = false;
    if (!state.ifStack.empty() && state.ifStack.back().braceDepth == scan.braceDepth) {
      std::string lookahead;
      int token = LookAheadForElse(lookahead, noElseFollows);
      CheckLookahead(token, run.tokenLine, run.echoText);
      reader.RollBack(lookahead);
      RestoreSnapshot();
    }
    if (!state.catchStack.empty() && state.catchStack.back().braceDepth == scan.braceDepth) {
      std::string lookahead;
      int token = LookAheadForCatch(lookahead, noCatchFollows);
      CheckLookahead(token, run.tokenLine, run.echoText);
      reader.RollBack(lookahead);
      RestoreSnapshot();
    }
    CloseFinishedStatements(run.tokenLine, scan.braceDepth, noElseFollows, noCatchFollows, true);
  }
  scan.captureMode = false;
}

bool Engine::SemicolonClosesReturn() const {
  return !run.returnBlockStack.empty() && run.returnBlockStack.back().braceDepth == scan.braceDepth &&
         run.returnBlockStack.back().parenDepth == scan.parenDepth;
}

void Engine::CloseReturnBlock() {
  Write("\n" + run.returnBlockStack.back().indent + "}");
  run.returnBlockStack.pop_back();
}

void Engine::EchoDirective(std::string_view text, bool textFirst) {
  if (run.headTailText != nullptr) {
    EnsureFileBeginning();
    run.headTailText->append(text);
    return;
  }
  if (textFirst) {
    Write(text);
    EnsureFileBeginning();
  } else {
    EnsureFileBeginning();
    Write(text);
  }
}

void Engine::EnsureFileBeginning() {
  if (!file.fileBeginningDone && file.emitFileBeginning) file.emitFileBeginning();
}

std::string Engine::ProbeText(const ProbeResult& result) { return vrinst::ProbeText(result); }

void Engine::WriteProbeResult(const ProbeResult& result) { Write(vrinst::ProbeText(result)); }

void Engine::CheckLookahead(int token, int line, const std::string& statementText) {
  if (token != TOKEN_END) return;
  diagnostics.ReportMessage(SEVERITY_ERROR, 1014, file.inputPath, line, "ERROR in '" + statementText + "' statement");
  throw LookaheadEnded();
}

void Engine::RestoreSnapshot() {
  scan.braceDepth = run.tokenBraceDepth;
  scan.parenDepth = run.tokenParenDepth;
  scan.lineNumber = run.tokenLine;
}

bool Engine::IsJumpKeyword(int token) {
  switch (token) {
    case TOKEN_CASE:
    case TOKEN_DO:
    case TOKEN_GOTO:
    case TOKEN_BREAK:
    case TOKEN_RETURN:
    case TOKEN_DEFAULT:
    case TOKEN_CATCH:
    case TOKEN_FINALLY:
    case TOKEN_SYNCHRONIZED:
      return true;
    default:
      return false;
  }
}

void Engine::EmitPendingCaseDecision(int token) {
  bool acts;
  if (token == TOKEN_BLANK) {
    acts = !run.tokenText.empty() && run.tokenText[0] == '#';  // a directive lead
  } else {
    acts = token != TOKEN_CASE && token != TOKEN_DEFAULT && token != '}' && token != TOKEN_ALIAS_CASE;
  }
  if (!acts || state.switchStack.empty() || !state.switchStack.back().casePending) return;

  SwitchRecord& top = state.switchStack.back();
  top.casePending = false;
  ++state.ddpCounter;
  WriteProbeResult(probes.DecisionPath(top.caseLine, "Case", state.ddpCounter, top.caseCondition,
                                       CaseGroupIndentation(scan.lineIndent), top.braceDepth));
  top.caseCondition.clear();
  Write("\n" + scan.lineIndent);
  EmitPseudocodeRaw("!*SD*");
}

std::string Engine::Qualifier() const { return Join(state.scopeNames, "::"); }

int Engine::ReadPendingToken() {
  int token = reader.SkipWhiteSpace(run.pendingText, run.tokenText);
  CheckLookahead(token, run.tokenLine, run.echoText);
  run.pendingText += run.tokenText;
  return token;
}

void Engine::GiveBackPending() {
  reader.RollBack(run.pendingText);
  RestoreSnapshot();
  scan.captureMode = false;
}

void Engine::ReportNotMatched(const std::string& keyword) {
  diagnostics.ReportMessage(SEVERITY_WARNING, 1026, file.inputPath, run.tokenLine,
                            "'" + keyword + "' statement not matched.");
}

}  // namespace vrinst
