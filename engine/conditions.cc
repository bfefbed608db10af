// if, else, while, do, and the closing of the statements that end at a ';' or
// '}'.  A condition is instrumented by putting the Condition probe's text in
// place of the condition; where statements begin and end reaches the Tcl side
// only through the static description.
#include <string>

#include "base/text_utils.h"
#include "engine/engine.h"

namespace vrinst {

// keyword ( condition )      shared head of if, while and switch
bool Engine::ReadStatementHead(const DispatchedToken& token, Lookahead& head, std::string& condition) {
  std::string tokenText;
  if (head.ReadToken(tokenText) != '(') {
    StatementNotMatched(token);
    return false;
  }
  head.Check(ReadParenthesized(condition));
  return true;
}

// if constexpr ( condition )      C++17: copied as it stands, since a probe
// may not stand in a constant expression.
bool Engine::HandleIfConstexpr(const DispatchedToken& token) {
  Lookahead head(*this, token);
  std::string tokenText;
  if (head.ReadToken(tokenText) != TOKEN_IDENTIFIER || tokenText != "constexpr") return false;
  if (head.ReadToken(tokenText) != '(') return false;
  std::string condition;
  head.Check(ReadParenthesized(condition));
  head.Keep();
  head.TrackDirectives();
  Write(token.text + head.text + condition + ")");
  IfRecord record{false, token.braceDepth, condition, state.ddpCounter};
  record.instrumented = false;
  state.ifStack.push_back(record);
  state.lines.IfConstexpr();
  return true;
}

// keyword  not followed by '(' (a macro call, say): copied unchanged, and the
// text read after it is scanned again.
void Engine::StatementNotMatched(const DispatchedToken& token) {
  Write(token.text);
  ReportNotMatched(token.text, token.line);
}

// if ( condition )
// while ( condition )        a loop, or the end of  do ... while ( condition )
void Engine::HandleIfWhile(const DispatchedToken& token) {
  if (token.code == TOKEN_IF && language == LANGUAGE_CPP) {
    if (HandleIfConstexpr(token)) return;
  }
  Lookahead head(*this, token);
  std::string condition;
  if (!ReadStatementHead(token, head, condition)) return;
  head.Keep();

  int n = TakeConditionDdps();
  // Conditional lines inside the condition follow the keyword, and so the
  // numbers it takes.
  head.TrackDirectives();
  int depth = token.braceDepth;
  if (token.code == TOKEN_IF) {
    Write("if" + head.text);
    WriteProbeResult(probes.Condition(token.line, "If", "Else", n, n + 1, condition), condition);
    Write(")");
    EmitPseudocodeLine(":SI", token.line);
    state.ifStack.push_back(IfRecord{false, depth, condition, n});
    state.lines.If(n);
  } else {
    Write("while" + head.text);
    if (WhileClosesDo()) {
      WriteProbeResult(probes.Condition(token.line, "Repeat", "End-Repeat", n, n + 1, condition), condition);
      EmitPseudocodeLine(":UNTI", token.line);
      // The loop's exit is known here: nothing closes a do-while later.
      int status = SendDdpRecord(n + 1, "End-Repeat", token.line, condition);
      if (status != 0) {
        diagnostics.ReportMessage(SEVERITY_WARNING, status, file.inputPath, token.line, kTclErrorText);
      }
      state.doStack.pop_back();
      state.lines.DoWhile(n);
    } else {
      if (language == LANGUAGE_JAVA && CannotBeConstant(condition)) NoteJavaLoopCompletes(token);
      WriteProbeResult(probes.Condition(token.line, "While", "End-While", n, n + 1, condition), condition);
      EmitPseudocodeLine(":TQUE", token.line);
      state.whileStack.push_back(WhileRecord{depth, n, condition});
      state.lines.While(n);
      if (IsTrueLiteral(condition)) state.lines.HeadRunsNothing();
    }
    Write(")");
  }
}

int Engine::TakeConditionDdps() {
  int n = ++state.ddpCounter;
  ++state.ddpCounter;
  return n;
}

// IF_OK(cond)     LOOP_WHILE(cond)     FOR_EACH(init, $$, step)     (alias calls)
// Each "$$" argument is a condition of its own, replaced by the Condition
// text; the blanks before the list are dropped.  Nothing is pushed, so the
// branches and the end of the statement get nothing further: no pseudocode
// line, no DDP record.
int Engine::InstrumentAliasCondition(const AliasCall& call, std::string& text) {
  text += "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    const std::string& argument = call.arguments[i];
    if (!call.marked[i]) {
      text += argument + ",";
      continue;
    }
    std::string kind;
    std::string endKind;
    switch (call.construct) {
      case AliasConstruct::kFor:
        kind = "For-Loop";
        endKind = "End-For-Loop";
        break;
      case AliasConstruct::kWhile:
        if (WhileClosesDo()) {
          kind = "Repeat";
          endKind = "End-Repeat";
          state.doStack.pop_back();
          state.lines.DoWhile(state.ddpCounter + 1);
        } else {
          kind = "While";
          endKind = "End-While";
        }
        break;
      default:
        kind = "If";
        endKind = "Else";
        break;
    }
    int n = TakeConditionDdps();
    if (kind != "Repeat") state.lines.AliasCondition();
    text += ProbeText(probes.Condition(call.line, kind, endKind, n, n + 1, argument)) + ",";
  }
  text.back() = ')';
  return TOKEN_VERBATIM;
}

// do
void Engine::HandleDo(const DispatchedToken& token) {
  EmitPseudocodeLine(":REPE", token.line);
  Write("do");
  state.doStack.push_back(DoRecord{token.braceDepth, false});
  state.lines.Do();
}

bool Engine::WhileClosesDo() const {
  return !state.doStack.empty() && state.doStack.back().braceDepth == scan.braceDepth &&
         state.doStack.back().bodyDone;
}

void Engine::NoteDoBodyEnd() {
  if (!state.doStack.empty() && state.doStack.back().braceDepth == scan.braceDepth) {
    state.doStack.back().bodyDone = true;
  }
}

// else        binds to the most recent if, whatever its depth.  The token's
// text is written by the identifier group afterwards.
void Engine::HandleElse(const DispatchedToken& token) {
  if (!state.ifStack.empty()) state.lines.Else();
  if (!state.ifStack.empty() && !state.ifStack.back().instrumented) {
    state.ifStack.back().elseSeen = true;  // the else of an if constexpr
    return;
  }
  EmitPseudocodeLine(":SINO", token.line);
  if (state.ifStack.empty()) return;
  IfRecord& top = state.ifStack.back();
  top.elseSeen = true;
  int status = SendDdpRecord(top.ddp + 1, "Else", token.line, top.condition);
  if (status != 0) {
    diagnostics.ReportMessage(SEVERITY_WARNING, status, file.inputPath, token.line, kTclErrorText);
  }
}

void Engine::ReportClosingRecordFailure(int status, int line) {
  if (status == 0) return;
  diagnostics.ReportMessage(SEVERITY_ERROR, 1013, file.inputPath, line, "TCL error :" + probes.ResultString() + ":");
}

// Closes, innermost first, the if, while, for and catch statements that end at
// the current ';' or '}'.  DDP numbers grow within a function, so the greatest
// number among the stack tops at `depth` is the innermost statement.
void Engine::CloseFinishedStatements(int line, int depth, bool noElseFollows, bool noCatchFollows,
                                     bool atBlockEnd) {
  enum class Kind { kNone, kWhile, kIf, kFor, kCatch };

  int floor = 0;
  for (;;) {
    // An else will continue that if: nothing opened before it may close.
    if (!state.ifStack.empty() && state.ifStack.back().braceDepth == depth && !noElseFollows) {
      floor = state.ifStack.back().ddp;
    }
    int best = 0;
    Kind kind = Kind::kNone;
    if (!state.whileStack.empty() && state.whileStack.back().braceDepth == depth &&
        state.whileStack.back().ddp > best) {
      best = state.whileStack.back().ddp;
      kind = Kind::kWhile;
    }
    if (noElseFollows && !state.ifStack.empty() && state.ifStack.back().braceDepth == depth &&
        state.ifStack.back().ddp > best) {
      best = state.ifStack.back().ddp;
      kind = Kind::kIf;
    }
    if (!state.forStack.empty() && state.forStack.back().braceDepth == depth && state.forStack.back().ddp > best) {
      best = state.forStack.back().ddp;
      kind = Kind::kFor;
    }
    if (atBlockEnd && !state.catchStack.empty() && state.catchStack.back().braceDepth == depth &&
        state.catchStack.back().ddp > best) {
      best = state.catchStack.back().ddp;
      kind = Kind::kCatch;
    }
    if (kind == Kind::kNone || best == 0 || best < floor) return;

    switch (kind) {
      case Kind::kWhile: {
        WhileRecord record = std::move(state.whileStack.back());
        state.whileStack.pop_back();
        state.lines.CloseLoop();
        EmitPseudocodeLine(":FITQ", line);
        ReportClosingRecordFailure(SendDdpRecord(record.ddp + 1, "End-While", line, record.condition), line);
        break;
      }
      case Kind::kIf: {
        IfRecord record = std::move(state.ifStack.back());
        state.ifStack.pop_back();
        state.lines.CloseIf();
        if (!record.instrumented) break;
        EmitPseudocodeLine(":FISI", line);
        // An if with an else sent its record at the else.
        if (!record.elseSeen) {
          ReportClosingRecordFailure(SendDdpRecord(record.ddp + 1, "Else", line, record.condition), line);
        }
        break;
      }
      case Kind::kFor: {
        ForRecord record = std::move(state.forStack.back());
        state.forStack.pop_back();
        CloseFor(record, line);
        break;
      }
      case Kind::kCatch:
        CloseCatch(line, depth, noCatchFollows);
        break;
      case Kind::kNone:
        return;
    }
  }
}

}  // namespace vrinst
