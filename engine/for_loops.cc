// for loops.  A classic loop (init; condition; step) is instrumented like a
// while loop.  A loop over a collection (Java's enhanced for, C++'s range-based
// for) has no condition to replace: the whole loop is wrapped in an added block
// with the JavaFor15Ddp text at the start of the body and after the loop.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "base/text_utils.h"

namespace vrinst {

namespace {

// The lines that end between the `for` and the first character of its
// condition.
int LinesBeforeCondition(std::string_view head, std::string_view init, std::string_view condition) {
  std::size_t first = condition.find_first_not_of(" \t\r\n\f\v");
  auto lines = [](std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); };
  return lines(head) + lines(init) + lines(condition.substr(0, first));
}

// Whether the init-statement or the step (with its ';') holds more than
// blanks.
bool HoldsCode(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v;") != std::string_view::npos; }

}  // namespace

// Scans the header text as the scanner would see it: literals and comments
// are skipped, "::" and the digraphs "<:" ":>" are not colons.
bool Engine::IsRangeForHeader(std::string_view header) {
  int nesting = 0;
  bool colon = false;
  std::size_t i = 0;
  const std::size_t size = header.size();
  auto next = [&](std::size_t k) { return k < size ? header[k] : '\0'; };
  while (i < size) {
    char c = header[i];
    if (c == '/' && next(i + 1) == '/') {
      while (i < size && header[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && next(i + 1) == '*') {
      std::size_t end = header.find("*/", i + 2);
      i = end == std::string_view::npos ? size : end + 2;
      continue;
    }
    if (c == '"' || c == '\'') {
      ++i;
      while (i < size && header[i] != c) i += header[i] == '\\' ? 2 : 1;
      ++i;
      continue;
    }
    if (c == ';' && nesting == 0) return false;
    if (c == '?' && next(i + 1) == '?' && (next(i + 2) == '(' || next(i + 2) == '<')) {
      ++nesting;
      i += 3;
      continue;
    }
    if (c == '?' && next(i + 1) == '?' && (next(i + 2) == ')' || next(i + 2) == '>')) {
      --nesting;
      i += 3;
      continue;
    }
    if ((c == '<' && (next(i + 1) == ':' || next(i + 1) == '%'))) {
      ++nesting;
      i += 2;
      continue;
    }
    if ((c == ':' || c == '%') && next(i + 1) == '>') {
      --nesting;
      i += 2;
      continue;
    }
    if (c == ':' && next(i + 1) == ':') {
      i += 2;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      ++nesting;
    } else if (c == ')' || c == ']' || c == '}') {
      --nesting;
    } else if (c == ':' && nesting == 0) {
      colon = true;
    }
    ++i;
  }
  return colon;
}

// for ( init ; condition ; step )
// for ( Type x : items )          Java, and C++ range-based for
void Engine::HandleFor(const DispatchedToken& token) {
  const std::string label = std::move(state.loopLabel);
  state.loopLabel.clear();
  Lookahead head(*this, token);
  std::string tokenText;
  if (head.ReadToken(tokenText) != '(') {
    Write(label + "for");
    ReportNotMatched("for", token.line);
    return;
  }

  std::string initText;
  std::string conditionText;
  std::string stepText;
  int semicolons = 0;
  head.Check(ReadForHeader(initText, conditionText, stepText, semicolons));
  head.Keep();

  bool wrapped = semicolons == 0 &&
                 (language == LANGUAGE_JAVA || (language == LANGUAGE_CPP && IsRangeForHeader(initText)));
  if (!wrapped && semicolons != 2) {
    diagnostics.ReportMessage(SEVERITY_WARNING, 1027, file.inputPath, token.line,
                              "'for' statement not matched well in file.\n Bad number of semicolons!");
  }

  if (language == LANGUAGE_JAVA && (wrapped || (semicolons == 2 && CannotBeConstant(conditionText)))) {
    NoteJavaLoopCompletes(token);
  }
  int n = TakeConditionDdps();
  // A condition written on a later line than the `for` stands there, and
  // the head's line holds the init-statement only.
  const int conditionLine = HasNonBlank(conditionText)
                                ? token.line + LinesBeforeCondition(head.text, initText, conditionText)
                                : token.line;
  head.TrackDirectives();
  if (!wrapped) {
    Write(label + "for" + head.text + initText);
    const std::string& condition = HasNonBlank(conditionText) ? conditionText : std::string("1 == 1");
    WriteProbeResult(probes.Condition(conditionLine, "For-Loop", "End-For-Loop", n, n + 1, condition), condition);
    Write(stepText + ")");
  } else {
    WriteAdded("{ /* For loop wrapping */\n" + token.indent);
    Write(label + "for" + head.text + initText);
    WriteAdded(") { /* Begin for loop body */\n");
    ProbeResult begin = probes.JavaFor15Ddp(token.line, "For-Loop", n, initText);
    WriteAdded(token.indent + ProbeText(begin) + ";\n" + token.indent);
    conditionText = initText;
  }
  if (wrapped) {
    state.lines.Foreach(n);
  } else {
    state.lines.For(n, conditionLine == token.line);
    if (!HoldsCode(initText) && !HoldsCode(stepText) && (!HasNonBlank(conditionText) || IsTrueLiteral(conditionText))) {
      state.lines.HeadRunsNothing();
    }
  }
  EmitPseudocodeLine(":POUR", token.line);
  state.forStack.push_back(ForRecord{token.braceDepth, n, conditionText, token.indent, wrapped});
}

// The ';' or '}' that ends the loop's body.
void Engine::CloseFor(const ForRecord& record, int line) {
  state.lines.CloseLoop();
  EmitPseudocodeLine(":FIPO", line);
  if (!record.wrapped) {
    ReportClosingRecordFailure(SendDdpRecord(record.ddp + 1, "End-For-Loop", line, record.condition), line);
    return;
  }
  std::string negated = "not(" + record.condition + ")";
  WriteAdded("\n" + record.indent + "} /* End For loop body */\n");
  ProbeResult end = probes.JavaFor15Ddp(line, "End-For-Loop", record.ddp + 1, negated);
  WriteAdded(record.indent + ProbeText(end) + ";\n");
  WriteAdded(record.indent + "} /* End for loop wrapping */");
}

}  // namespace vrinst
