// Conditional-compilation blocks.  The clauses of an #if block are
// alternatives; all of them are instrumented, and the structural state is kept
// as if the first clause were the one compiled: every clause starts at the
// brace depth of the #if, and after the block the brace depth and the open
// switch statements are those the first clause left.  At the #endif the
// clauses are compared and the differences that make the instrumentation
// unreliable are reported.
#include "engine/engine.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vrinst {

namespace {

// Pops at most `count` records: a block never removes what it does not hold.
void PopSwitches(std::vector<SwitchRecord>& stack, int count) {
  for (; count > 0 && !stack.empty(); --count) stack.pop_back();
}

// Moves at most `count` records from the top of `from` onto `to`, top first,
// so that moving them back restores their order.
void MoveSwitches(std::vector<SwitchRecord>& from, std::vector<SwitchRecord>& to, int count) {
  for (; count > 0 && !from.empty(); --count) {
    to.push_back(std::move(from.back()));
    from.pop_back();
  }
}

int SumOf(const std::vector<int>& values) { return std::accumulate(values.begin(), values.end(), 0); }

}  // namespace

// #if / #ifdef / #ifndef / #else / #elif / #endif   (called by the scanner)
void Engine::TrackPreprocessorDirective(int code) {
  EmitPendingCaseDecision(code);
  // Text after the line is seen by the compiler with the clause, unless the
  // line ends inside a block comment (one that the input ends: a comment
  // closed on a later line belongs to the directive's line).
  std::string_view directive = scanner.MatchedText();
  std::size_t comment = directive.rfind("/*");
  bool markable = comment == std::string_view::npos || directive.find("*/", comment + 2) != std::string_view::npos;
  std::string text = TrackDirective(code, DirectiveLine(code), markable && code != TOKEN_PP_ENDIF);
  if (markable && code != TOKEN_PP_ENDIF) state.textAfterDirective = std::move(text);
}

std::string Engine::TakeTextAfterDirective() { return std::exchange(state.textAfterDirective, std::string()); }

namespace {

const char* ClauseKind(int code) {
  switch (code) {
    case TOKEN_PP_IF:
      return "If";
    case TOKEN_PP_ELSE:
      return "Else";
    case TOKEN_PP_ELIF:
      return "Elif";
    default:
      return "Endif";
  }
}

}  // namespace

// The same directives met during a look-ahead: tracked if the handler keeps
// the text and asks for it, else read again.
void Engine::NoteCapturedDirective(int code) {
  if (state.lookahead != nullptr) state.lookahead->NoteDirective(code, DirectiveLine(code));
}

int Engine::DirectiveLine(int code) const {
  // The scanner has counted the newline that ends an #if, #else or #elif
  // line (and those of its continuation lines), not yet the one after the
  // word endif.
  std::string_view directive = scanner.MatchedText();
  int counted = std::max(1, static_cast<int>(std::count(directive.begin(), directive.end(), '\n')));
  return code == TOKEN_PP_ENDIF ? scan.lineNumber : scan.lineNumber - counted;
}

std::string Engine::TrackDirective(int code, int line, bool markable) {
  ProbeResult clause = probes.PreprocessorClause(ClauseKind(code), line, markable ? 1 : 0);
  // (A failed call writes nothing: a marker's absence is what a probe file
  // may read as a clause never compiled.)
  std::string text = clause ? std::move(*clause) : std::string();
  if (!text.empty() && !text.ends_with('\n')) text += '\n';
  TrackBlock(code, line);
  return text;
}

void Engine::TrackBlock(int code, int line) {
  auto& blocks = state.preprocessorStack;
  // What the lines after it count depends on the clauses compiled.
  if (state.inFunction) state.lines.ConditionalDirective(code == TOKEN_PP_IF, code == TOKEN_PP_ENDIF);

  switch (code) {
    case TOKEN_PP_IF: {
      PreprocessorRecord record;
      record.depthAtIf = scan.braceDepth;
      record.ddpAtIf = state.ddpCounter;
      blocks.push_back(std::move(record));
      return;
    }

    case TOKEN_PP_ELSE:
    case TOKEN_PP_ELIF: {
      if (blocks.empty()) {
        diagnostics.ReportMessage(SEVERITY_ERROR, 1021, file.inputPath, line, "Incorrect usage of preprocesor clause");
        return;
      }
      PreprocessorRecord& record = blocks.back();
      record.laterClause = true;
      int used;
      if (!record.clauseDdps.empty()) {
        // A later clause ended: its switches are dropped; the first clause's
        // stay set aside.
        used = state.ddpCounter - (record.ddpAtIf + SumOf(record.clauseDdps));
        PopSwitches(state.switchStack, record.openedCounts.back());
      } else {
        // The first clause ended: set aside the switches it left open.
        used = state.ddpCounter - record.ddpAtIf;
        MoveSwitches(state.switchStack, record.savedSwitches, record.openedCounts.front());
        record.depthAfterFirstClause = scan.braceDepth;
      }
      record.openedCounts.push_back(0);
      record.closedCounts.push_back(0);
      scan.braceDepth = record.depthAtIf;
      record.clauseDdps.push_back(used);
      if (code == TOKEN_PP_ELSE) record.hasElse = true;
      return;
    }

    case TOKEN_PP_ENDIF: {
      if (blocks.empty()) {
        diagnostics.ReportMessage(SEVERITY_ERROR, 1021, file.inputPath, line, "Incorrect usage of preprocesor clause");
        return;
      }
      PreprocessorRecord& record = blocks.back();
      record.clauseDdps.push_back(state.ddpCounter - (record.ddpAtIf + SumOf(record.clauseDdps)));

      if (!DdpConsistent(record)) {
        diagnostics.ReportMessage(SEVERITY_WARNING, 1022, file.inputPath, line,
                                  "Preprocesor block is not DDP consistent.\t\t     \n"
                                  "Use second mode tool execution in order to receive correct result.");
      } else if (record.clauseDdps.size() >= 2 && record.clauseDdps.front() != 0) {
        // Alike clauses that hold DDP code: only one clause's DDPs can ever be reached.
        diagnostics.ReportMessage(SEVERITY_WARNING, 1020, file.inputPath, line,
                                  "Some DDP-code is dead code regarding to the compilation.\t\t\n"
                                  "Use second mode tool execution in order to receive correct result.");
      }

      if (record.openedCounts.size() == 1) {
        MoveSwitches(state.switchStack, record.savedSwitches, record.openedCounts.front());
      } else {
        PopSwitches(state.switchStack, record.openedCounts.back());
        scan.braceDepth = record.depthAfterFirstClause;
      }
      // The switches the first clause closed were kept open at their '}'.
      PopSwitches(state.switchStack, record.closedCounts.front());
      MoveSwitches(record.savedSwitches, state.switchStack, record.openedCounts.front());

      if (!SwitchCountsConsistent(record)) {
        diagnostics.ReportMessage(
            SEVERITY_WARNING, 1023, file.inputPath, line,
            "Preprocesor block contains different number of opened/closed switch statements in its clauses.");
      }
      blocks.pop_back();
      return;
    }

    default:
      return;
  }
}

// Inside the first clause a switch counts for every open block (each of them
// is in the clause that stays compiled); in a later clause only the innermost
// block is concerned.
void Engine::CountSwitchOpened() {
  auto& blocks = state.preprocessorStack;
  if (blocks.empty()) return;
  if (blocks.back().laterClause) {
    ++blocks.back().openedCounts.back();
    return;
  }
  for (PreprocessorRecord& record : blocks) ++record.openedCounts.back();
}

void Engine::CountSwitchClosed() {
  auto& blocks = state.preprocessorStack;
  if (blocks.empty()) return;
  auto count = [](PreprocessorRecord& record) {
    if (record.openedCounts.back() == 0) {
      ++record.closedCounts.back();
    } else {
      --record.openedCounts.back();
    }
  };
  if (blocks.back().laterClause) {
    count(blocks.back());
    return;
  }
  for (PreprocessorRecord& record : blocks) count(record);
}

bool Engine::DdpConsistent(const PreprocessorRecord& record) {
  const std::vector<int>& used = record.clauseDdps;
  if (used.size() < 2) {
    // A lone clause may be compiled out: it must hold no DDP code.
    return used.empty() || used.front() == 0;
  }
  for (int value : used) {
    if (value != used.front()) return false;
  }
  // Without an #else, every clause may be compiled out.
  return record.hasElse || used.front() == 0;
}

bool Engine::SwitchCountsConsistent(const PreprocessorRecord& record) {
  if (record.openedCounts.size() == 1) return record.openedCounts.front() == 0 && record.closedCounts.front() == 0;
  for (std::size_t i = 1; i < record.openedCounts.size(); ++i) {
    if (record.openedCounts[i] != record.openedCounts.front() || record.closedCounts[i] != record.closedCounts.front())
      return false;
  }
  return true;
}

}  // namespace vrinst
