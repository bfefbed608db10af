// Jumps (goto, break, continue, throw) and exception handling (try, catch,
// finally, Java synchronized blocks).  Jumps only reach the static
// description; catch handlers and synchronized blocks get the Exception text
// at the start of their block.
#include <string>

#include "engine/engine.h"

namespace vrinst {

// goto label
void Engine::HandleGoto(const DispatchedToken& token) {
  Lookahead jump(*this, token);
  jump.Keep();
  std::string label;
  jump.Check(reader.ReadUntilToken(jump.text, TOKEN_IDENTIFIER, label));
  Write(token.text + jump.text + label);
  EmitPseudocodeLine(":SAUT /" + label, token.line);
  state.lines.Jump();
}

// break
void Engine::HandleBreak(const DispatchedToken& token) {
  EmitPseudocodeLine(":SORT", token.line);
  Write(token.text);
  if (state.inFunction) state.lines.Break();
}

// continue
void Engine::HandleContinue(const DispatchedToken& token) {
  EmitPseudocodeLine(":REBO", token.line);
  Write(token.text);
  if (state.inFunction) state.lines.Continue();
}

// throw
void Engine::HandleThrow(const DispatchedToken& token) {
  Write(token.text);
  EmitPseudocodeLine(":RADA", token.line);
  if (state.inFunction) state.lines.Jump();
}

// try
void Engine::HandleTry(const DispatchedToken& token) {
  Write(token.text);
  state.tryStack.push_back(TryRecord{token.braceDepth, false});
  if (state.inFunction) state.lines.Try();
}

// catch ( declaration ) {
// synchronized ( lock ) {          Java, inside a method
void Engine::HandleCatchSynchronized(const DispatchedToken& token) {
  const bool isCatch = token.code == TOKEN_CATCH;
  if (!isCatch && !state.inFunction) {
    // A method modifier.
    Write(token.text);
    return;
  }
  const int keywordDepth = scan.braceDepth;

  Lookahead head(*this, token);
  auto notMatched = [&]() {
    Write(token.text);
    if (isCatch) ReportNotMatched(token.text, token.line);
  };

  std::string tokenText;
  if (head.ReadToken(tokenText) != '(') return notMatched();
  std::string declaration;
  head.Check(ReadParenthesized(declaration));
  head.text += declaration + ")";
  if (head.ReadToken(tokenText) != '{') return notMatched();
  head.Keep();

  Write(token.text + head.text);
  WriteAdded("\n" + token.indent + "\t");
  WriteProbeResult(ExceptionProbe(token.line, isCatch ? "Exception" : "Synchronized", declaration));
  const int n = state.ddpCounter;
  if (isCatch) {
    if (!state.tryStack.empty() && state.tryStack.back().braceDepth == keywordDepth &&
        !state.tryStack.back().catchSeen) {
      EmitPseudocodeLine(":EXAD", token.line);
      EmitPseudocodeLine(":CAS", token.line);
      state.tryStack.back().catchSeen = true;
    }
    state.catchStack.push_back(CatchRecord{keywordDepth, n});
    EmitPseudocodeRaw("!*CD*");
    state.lines.Catch(n, token.line);
  } else {
    state.lines.StatementFollows();
  }
}

ProbeResult Engine::ExceptionProbe(int line, const std::string& kind, const std::string& declaration) {
  ++state.ddpCounter;
  return probes.Exception(line, kind, state.ddpCounter, declaration);
}

// ON_ERROR(declaration) {      ON_ERROR_BLOCK(declaration)      (alias calls)
// No catch record is pushed: the handler's end sends nothing.
int Engine::InstrumentAliasCatch(const AliasCall& call, std::string& text) {
  int line = call.construct == AliasConstruct::kCatch ? scan.lineNumber : call.line;
  ProbeResult result = ExceptionProbe(line, "Exception", call.MarkedArgument());
  text += call.callText + "\n" + call.indent + "\t" + ProbeText(result);
  return TOKEN_VERBATIM;
}

// finally {
void Engine::HandleFinally(const DispatchedToken& token) {
  Lookahead head(*this, token);
  std::string braceText;
  if (head.ReadToken(braceText) != '{') {
    Write(token.text);
    ReportNotMatched(token.text, token.line);
    return;
  }
  head.Keep();
  Write(token.text + head.text);
  WriteAdded("\n" + token.indent + "\t");
  if (state.inFunction) state.lines.Finally(scan.braceDepth);
}

// }      ending a catch handler; after the last handler the try ends too
void Engine::CloseCatch(int line, int depth, bool noCatchFollows) {
  state.catchStack.pop_back();
  if (!noCatchFollows) return;
  state.lines.CloseTry();
  EmitPseudocodeLine(":FICA", line);
  EmitPseudocodeLine(":FXAD", line);
  if (!state.tryStack.empty() && state.tryStack.back().braceDepth == depth) {
    state.tryStack.pop_back();
  } else {
    diagnostics.ReportNotice("Something is wrong in TryStack\n");
  }
}

}  // namespace vrinst
