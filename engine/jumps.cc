// Jumps (goto, break, continue, throw) and exception handling (try, catch,
// finally, Java synchronized blocks).  Jumps only reach the static
// description; catch handlers and synchronized blocks get the Exception text
// at the start of their block.
#include <string>

#include "engine/engine.h"

namespace vrinst {

// goto label
void Engine::HandleGoto() {
  scan.captureMode = true;
  std::string label;
  int token = reader.ReadUntilToken(run.pendingText, TOKEN_IDENTIFIER, label);
  CheckLookahead(token, run.tokenLine, run.echoText);
  Write(run.echoText + run.pendingText + label);
  EmitPseudocodeLine(":SAUT /" + label, run.tokenLine);
  scan.captureMode = false;
}

// break
void Engine::HandleBreak() {
  EmitPseudocodeLine(":SORT", run.tokenLine);
  Write(run.echoText);
}

// continue
void Engine::HandleContinue() {
  EmitPseudocodeLine(":REBO", run.tokenLine);
  Write(run.echoText);
}

// throw
void Engine::HandleThrow() {
  Write(run.echoText);
  EmitPseudocodeLine(":RADA", run.tokenLine);
}

// try
void Engine::HandleTry() {
  Write(run.echoText);
  state.tryStack.push_back(TryRecord{run.tokenBraceDepth, false});
}

// catch ( declaration ) {
// synchronized ( lock ) {          Java, inside a method
void Engine::HandleCatchSynchronized(int token) {
  const bool isCatch = token == TOKEN_CATCH;
  scan.captureMode = true;
  if (!isCatch && !state.inFunction) {
    // A method modifier.
    Write(run.echoText);
    scan.captureMode = false;
    return;
  }
  const int keywordDepth = scan.braceDepth;

  auto notMatched = [&]() {
    Write(run.echoText);
    if (isCatch) ReportNotMatched(run.echoText);
    GiveBackPending();
    return;
  };

  int next = ReadPendingToken();
  if (next != '(') return notMatched();

  run.innerText.clear();
  next = ReadParenthesized(run.innerText);
  CheckLookahead(next, run.tokenLine, run.echoText);
  run.pendingText += run.innerText + ")";

  std::string whiteSpace;
  next = reader.SkipWhiteSpace(whiteSpace, run.tokenText);
  CheckLookahead(next, run.tokenLine, run.echoText);
  run.pendingText += whiteSpace + run.tokenText;
  if (next != '{') return notMatched();

  Write(run.echoText + run.pendingText + "\n" + run.tokenIndent + "\t");
  int n = ++state.ddpCounter;
  WriteProbeResult(probes.Exception(run.tokenLine, isCatch ? "Exception" : "Synchronized", n, run.innerText));
  if (isCatch) {
    if (!state.tryStack.empty() && state.tryStack.back().braceDepth == keywordDepth &&
        !state.tryStack.back().catchSeen) {
      EmitPseudocodeLine(":EXAD", run.tokenLine);
      EmitPseudocodeLine(":CAS", run.tokenLine);
      state.tryStack.back().catchSeen = true;
    }
    state.catchStack.push_back(CatchRecord{keywordDepth, n});
    EmitPseudocodeRaw("!*CD*");
  }
  scan.captureMode = false;
}

// finally {
void Engine::HandleFinally() {
  scan.captureMode = true;
  int next = ReadPendingToken();
  if (next != '{') {
    Write(run.echoText);
    ReportNotMatched(run.echoText);
    GiveBackPending();
    return;
  }
  Write(run.echoText + run.pendingText + "\n" + run.tokenIndent + "\t");
  scan.captureMode = false;
}

// }      ending a catch handler; after the last handler the try ends too
void Engine::CloseCatch(int line, int depth, bool noCatchFollows) {
  state.catchStack.pop_back();
  if (!noCatchFollows) return;
  EmitPseudocodeLine(":FICA", line);
  EmitPseudocodeLine(":FXAD", line);
  if (!state.tryStack.empty() && state.tryStack.back().braceDepth == depth) {
    state.tryStack.pop_back();
  } else {
    diagnostics.ReportNotice("Something is wrong in TryStack\n");
  }
}

}  // namespace vrinst
