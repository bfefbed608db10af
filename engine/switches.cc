// switch, case and default.  A block is opened in front of the switch for the
// SwitchBeginning text and closed after the switch's '}'; every group of case
// labels gets a "Case" decision before its first statement (written by
// EmitPendingCaseDecision), and the default label, written or added, an
// "Else-Case" decision.
//
// Java's arrow rules (case A, B -> body) never fall through: each is a group
// whose body the copy wraps in a block that begins with its decision,
//   case 1 -> f();          gives   case 1 -> { <decision> f(); }
//   case 2 -> { ... }       gives   case 2 -> { <decision> { ... } }
// and, in a switch expression, where the body is a value,
//   case 3 -> x + 1;        gives   case 3 -> { <decision> yield  x + 1; }
// which keeps its value and its type (a throw stays a throw).  A switch
// expression gets no block in front (no statement may stand in front of an
// expression) and no added default: javac demands that it cover every value
// already.
#include <algorithm>
#include <string>

#include "engine/engine.h"

namespace vrinst {

// switch ( selector ) {
void Engine::HandleSwitch(const DispatchedToken& token) {
  Lookahead head(*this, token);
  std::string selector;
  if (!ReadStatementHead(token, head, selector)) return;
  head.Keep();

  // Peek at the body: only a block is instrumented.  The header stays read.
  int bodyStart;
  {
    Lookahead body(*this, token);
    bodyStart = SkipToStatement(body.text);
    body.Check(bodyStart);
  }

  std::string header = token.text + head.text + selector + ")";
  const bool java = bodyStart == '{' && language == LANGUAGE_JAVA;
  bool arrows = false;
  if (java) {
    std::string firstLabel;
    arrows = PeekFirstLabel(token, firstLabel);
    if (IsPatternLabel(firstLabel)) {
      // case String s ->   case null ->   javac's rules of dominance and
      // exhaustiveness for patterns leave no sure place for an added default.
      return CopyUninstrumentedSwitch(token, head, header, selector, "with pattern labels",
                                      "its labels are patterns or null");
    }
  }
  if (bodyStart != '{') {
    head.TrackDirectives();
    WriteAdded("\n" + token.indent);
    Write(header);
    diagnostics.ReportMessage(SEVERITY_WARNING, 1025, file.inputPath, token.line,
                              "'" + token.text +
                                  "' statement contains only one simple statement\n"
                                  "\t\t\t    ---->It and it's cases will not be instrumented!\n"
                                  "\t\t\t    ---->Use second mode tool execution in order to achieve correct results!");
    return;
  }

  int depth = token.braceDepth;
  OpenSwitch(depth, selector, true);
  SwitchRecord& record = state.switchStack.back();
  record.arrows = arrows;
  // int x = switch (v) { ... };   return switch ...   f(switch ...)
  record.expression = java && state.operandExpected;
  if (record.expression) {
    state.lines.SwitchExpression();
  } else {
    state.lines.Switch(true);
  }
  // Conditional lines inside the selector follow the keyword: the switch is
  // open before them.
  head.TrackDirectives();
  if (record.expression) {
    // The decision is the switch's all the same; its text has no place.
    probes.SwitchBeginning(depth);
    Write(header);
  } else {
    SeparateFromGuardedStatement();
    WriteAdded("{\n" + token.indent);
    WriteProbeResult(probes.SwitchBeginning(depth));
    WriteAdded("\n" + token.indent);
    Write(header);
  }
  EmitPseudocodeLine(":SWCH", token.line);
}

// A switch opened inside a conditional-compilation block counts for the
// block's checks.
void Engine::OpenSwitch(int depth, const std::string& selector, bool instrumented) {
  if (!state.preprocessorStack.empty()) CountSwitchOpened();
  SwitchRecord record{false, false, depth, selector, std::string(), 0};
  record.instrumented = instrumented;
  record.parenDepth = scan.parenDepth;
  record.conditionalDepth = static_cast<int>(state.preprocessorStack.size());
  state.switchStack.push_back(record);
}

// case ENOENT:
// #ifdef ENOMEDIUM
// case ENOMEDIUM:
// #endif
// case ESRCH:
//     return ...;
// One group of labels, whatever directive lines stand between them: its
// decision goes before its first statement, once, where every label leads
// and no code of the group's own lies in front of a label.  That holds when
// the statement stands outside each conditional block begun among the
// labels (the lowest nesting reached since the group's start, counting
// #else and #elif as the end of one clause and the start of another), and
// the labels stay inside the blocks the switch itself stands in.  Anything
// else keeps the decision in front of the directive, where it is always
// compiled: a statement inside a block begun among the labels, an #include
// (which may bring labels and statements of its own), an alias label, the
// end of the input.
bool Engine::CaseLabelsGoOnPastDirectives(const SwitchRecord& group) {
  const std::string indent = scan.lineIndent;
  bool labelsFollow = false;
  bool whole = false;
  {
    Lookahead ahead(*this);
    std::string text;
    int level = 0;
    int lowest = 0;
    bool inLabel = false;
    for (bool reading = true; reading;) {
      int code = reader.NextToken(text);
      ahead.text += text;
      switch (code) {
        case TOKEN_END:
        case TOKEN_ALIAS_CASE:
          reading = false;
          break;
        case TOKEN_PP_IF:
          ++level;
          break;
        case TOKEN_PP_ELSE:
        case TOKEN_PP_ELIF:
          lowest = std::min(lowest, level - 1);
          break;
        case TOKEN_PP_ENDIF:
          --level;
          lowest = std::min(lowest, level);
          break;
        case TOKEN_DIRECTIVE:
          if (text.rfind("include", 0) == 0 || text.rfind("import", 0) == 0) reading = false;
          break;
        case TOKEN_BLANK:
          break;
        case TOKEN_CASE:
        case TOKEN_DEFAULT:
          inLabel = true;
          labelsFollow = true;
          break;
        case ':':
          inLabel = false;
          break;
        default:
          if (inLabel) break;
          whole = level == lowest &&
                  static_cast<int>(state.preprocessorStack.size()) + lowest >= group.conditionalDepth;
          reading = false;
          break;
      }
    }
  }
  // The look-ahead began after the directive's lead: the scanner reads the
  // directive's word again as such.
  scan.directiveState = true;
  scan.lineIndent = indent;
  return labelsFollow && whole;
}

// SELECT(selector) {       SELECT_BLOCK(selector)      (alias calls)
// The block in front of the switch is part of the returned token; no ":SWCH"
// pseudocode line is sent (the switch's end sends ":FISW" as for the keyword).
int Engine::InstrumentAliasSwitch(const AliasCall& call, std::string& text) {
  // An indented switch inside a case group of an enclosing switch: that
  // group's decision comes before the block opened in front of this switch.
  if (!call.indent.empty()) EmitPendingCaseDecision(TOKEN_VERBATIM);
  int depth = scan.braceDepth - 1;
  OpenSwitch(depth, call.MarkedArgument(), true);
  if (state.inFunction) state.lines.Switch(true);
  ProbeResult result = probes.SwitchBeginning(depth);
  text = "{\n" + call.indent + ProbeText(result) + "\n" + call.indent + text + call.callText;
  return TOKEN_VERBATIM;
}

// case label :
// default :
void Engine::HandleCaseDefault(const DispatchedToken& token) {
  if (token.code == TOKEN_DEFAULT) {
    // `= default;` of C++ and Java's default methods are no labels: without a
    // ':' next, reading on to the next colon would swallow unrelated code.
    Lookahead peek(*this, token);
    std::string next;
    int code = reader.SkipWhiteSpace(peek.text, next);
    peek.text += next;
    if (code == '-' && language == LANGUAGE_JAVA) {
      code = reader.NextToken(next);  // default ->
      peek.text += next;
      if (code == '>') code = ':';
    }
    if (code != ':') {
      Write(token.text);
      return;
    }
  }

  // A rule whose end was not seen ends before the next label at least.
  if (!state.switchStack.empty() && state.switchStack.back().ruleEnd != 0 &&
      token.braceDepth == state.switchStack.back().braceDepth + 1) {
    EndArrowRule(state.switchStack.back(), token.line);
  }
  Lookahead label(*this, token);
  label.Keep();
  std::string colonText;
  int stop = language == LANGUAGE_JAVA ? ReadCaseLabel(label.text, colonText)
                                       : reader.ReadUntilToken(label.text, ':', colonText);
  label.Check(stop);
  Write(token.text + label.text + colonText);
  label.TrackDirectives();

  if (state.switchStack.empty()) {
    if (stop == ':') ReportCaseWithoutSwitch(token.line);
    return;
  }
  SwitchRecord& top = state.switchStack.back();
  // A label of a switch copied as read, or one of the other form, or an
  // arrow label that does not stand in the body itself: copied.
  if (!top.instrumented || (stop == '>') != top.arrows) return;
  if (top.arrows && token.braceDepth != top.braceDepth + 1) return;
  if (top.arrows) return StartArrowRule(token, top, label.text);
  StartCaseGroup(top);
  if (token.code == TOKEN_CASE) {
    AddCaseLabel(top, " ==" + label.text);
  } else {
    if (top.caseCondition.empty()) top.caseLine = scan.lineNumber;
    WriteAdded("\n" + token.indent + "\t");
    WriteProbeResult(DefaultLabel(top, scan.lineNumber, scan.lineIndent));
    EmitPseudocodeRaw("!*SD*");
    state.lines.DefaultGroup(state.ddpCounter);
  }
  state.lines.StatementFollows();
}

// The group's decision is written before the first statement after it
// (EmitPendingCaseDecision).
void Engine::AddCaseLabel(SwitchRecord& top, const std::string& comparison) {
  if (top.caseCondition.empty()) top.caseLine = scan.lineNumber;
  top.casePending = true;
  if (!top.caseCondition.empty()) top.caseCondition += " || ";
  top.caseCondition += top.selector + comparison;
}

// A default label ends the pending case group without its decision.
ProbeResult Engine::DefaultLabel(SwitchRecord& top, int line, const std::string& indent) {
  top.defaultSeen = true;
  top.casePending = false;
  return DefaultDecision(line, indent, top.braceDepth);
}

ProbeResult Engine::DefaultDecision(int line, const std::string& indent, int switchDepth) {
  ++state.ddpCounter;
  return probes.DecisionPath(line, "Else-Case", state.ddpCounter, "otherwise", DefaultDecisionIndentation(indent),
                             switchDepth);
}

// WHEN(value)     WHEN_LABEL(value) :     OTHERWISE     OTHERWISE_LABEL :      (alias calls)
// The case condition reads "selector == value", with a blank on both sides;
// a default sends no "!*SD*" pseudocode line.
int Engine::InstrumentAliasLabel(const AliasCall& call, std::string& text) {
  if (state.switchStack.empty()) {
    ReportCaseWithoutSwitch(call.line);
    text += call.callText;
    return TOKEN_VERBATIM;
  }
  SwitchRecord& top = state.switchStack.back();
  if (!top.instrumented) {
    // A label of a Java switch with arrow labels: copied.
    text += call.callText;
    return TOKEN_VERBATIM;
  }
  StartCaseGroup(top);
  if (call.construct == AliasConstruct::kCaseWithColon || call.construct == AliasConstruct::kCase) {
    AddCaseLabel(top, " == " + call.MarkedArgument());
    text += call.callText;
    return TOKEN_ALIAS_CASE;
  }
  int line = call.construct == AliasConstruct::kDefaultWithColon ? call.line : scan.lineNumber;
  ProbeResult result = DefaultLabel(top, line, call.indent);
  text += call.callText + "\n" + call.indent + "\t" + ProbeText(result);
  return TOKEN_VERBATIM;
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

// case A, B -> body      default -> body      (Java)
// The rule is one group: its decision is written at once, in the block that
// wraps the body, and its end (EndArrowRule) leaves the switch.
void Engine::StartArrowRule(const DispatchedToken& token, SwitchRecord& top, const std::string& labels) {
  StartCaseGroup(top);
  if (IsPatternLabel(labels)) top.exhaustive = true;  // case null, default ->
  ProbeResult decision;
  if (token.code == TOKEN_CASE) {
    // case 1, 2 ->   reads as the group  case 1: case 2:
    for (std::string label : SplitCaseLabels(labels)) {
      while (!label.empty() && (label.back() == ' ' || label.back() == '\t' || label.back() == '\n' ||
                                label.back() == '\r')) {
        label.pop_back();  // the blank before the arrow
      }
      AddCaseLabel(top, " ==" + label);
    }
    top.casePending = false;
    ++state.ddpCounter;
    decision = probes.DecisionPath(top.caseLine, "Case", state.ddpCounter, top.caseCondition,
                                   CaseGroupIndentation(scan.lineIndent), top.braceDepth);
    state.lines.CaseGroup(state.ddpCounter);
    top.caseCondition.clear();
  } else {
    if (top.caseCondition.empty()) top.caseLine = scan.lineNumber;
    decision = DefaultLabel(top, scan.lineNumber, scan.lineIndent);
    state.lines.DefaultGroup(state.ddpCounter);
  }

  // The body: a block, a throw statement or an expression.
  std::string blanks;
  int code;
  {
    Lookahead peek(*this, token);
    std::string next;
    code = reader.SkipWhiteSpace(blanks, next);
    peek.text += blanks + next;
  }
  top.ruleEnd = code == '{' ? '}' : ';';
  WriteAdded(" { ");
  WriteProbeResult(decision);
  if (top.expression && code != '{' && code != TOKEN_THROW) WriteAdded(" yield ");
  EmitPseudocodeRaw("!*SD*");
  state.lines.StatementFollows();
}

// ;   }      the end of the top switch's rule closes the block around its body
void Engine::EndArrowRule(const DispatchedToken& token) {
  if (state.switchStack.empty()) return;
  SwitchRecord& top = state.switchStack.back();
  if (top.ruleEnd != token.code || scan.braceDepth != top.braceDepth + 1 || scan.parenDepth != top.parenDepth) {
    return;
  }
  EndArrowRule(top, token.line);
}

void Engine::EndArrowRule(SwitchRecord& top, int line) {
  top.ruleEnd = 0;
  WriteAdded(" }");
  // A rule of a statement ends as a group that breaks.
  if (!top.expression) EmitPseudocodeLine(":SORT", line);
  if (state.inFunction) state.lines.Break();
}

// The end of the literal or comment that begins at `i` of Java text, or `i`
// when none begins there.
std::size_t Engine::SkipLiteralOrComment(const std::string& text, std::size_t i) {
  char c = text[i];
  if (c == '"' || c == '\'') {
    std::size_t end = i + 1;
    while (end < text.size() && text[end] != c) end += text[end] == '\\' ? 2 : 1;
    return std::min(end + 1, text.size());
  }
  if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
    std::size_t end = text.find('\n', i);
    return end == std::string::npos ? text.size() : end;
  }
  if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
    std::size_t end = text.find("*/", i + 2);
    return end == std::string::npos ? text.size() : end + 2;
  }
  return i;
}

// " 1, F(2, 3), \",\""      the labels of an arrow rule, split at the commas
// outside parentheses, brackets, braces and literals.
std::vector<std::string> Engine::SplitCaseLabels(const std::string& labels) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    char c = labels[i];
    std::size_t end = SkipLiteralOrComment(labels, i);
    if (end != i) {
      parts.back().append(labels, i, end - i);
      i = end - 1;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

// case String s     case Point(int x, int y)     case null     (Java 21)
// A pattern declares a name after its type, or takes a record's components
// in parentheses after it; a constant label has two names in a row nowhere,
// and no call.
bool Engine::IsPatternLabel(const std::string& labels) {
  auto isName = [](char c) {
    return c == '_' || c == '$' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  std::string code;  // the labels without their literals and comments
  for (std::size_t i = 0; i < labels.size(); ++i) {
    std::size_t end = SkipLiteralOrComment(labels, i);
    if (end != i) {
      code += labels[i] == '/' ? " " : " 0 ";
      i = end - 1;
      continue;
    }
    code += labels[i];
  }
  std::string last;  // the last word, and what followed it
  bool blankAfter = false;
  for (std::size_t i = 0; i < code.size();) {
    char c = code[i];
    if (isName(c)) {
      std::size_t end = i;
      while (end < code.size() && isName(code[end])) ++end;
      std::string word = code.substr(i, end - i);
      if (word == "null") return true;
      bool number = c >= '0' && c <= '9';
      if (!number && !last.empty() && blankAfter) return true;  // Type name
      last = number ? std::string() : word;
      blankAfter = false;
      i = end;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blankAfter = true;
    } else if (c == '(' && !last.empty()) {
      return true;  // Record(...)
    } else if (c == '>' || c == ']') {
      // List<String> l   int[] a: the type goes on.
      if (last.empty()) last = "?";
      blankAfter = false;
    } else if (c != '<' && c != '.' && c != '[') {
      last.clear();
      blankAfter = false;
    } else {
      blankAfter = false;
    }
    ++i;
  }
  return false;
}

// switch ( selector ) {  case A ->     peeks past the brace at the first
// label: its text goes to `label`; true when it ends in an arrow.
bool Engine::PeekFirstLabel(const DispatchedToken& token, std::string& label) {
  Lookahead peek(*this, token);
  int code = SkipToStatement(peek.text);  // the '{'
  if (code == '{') code = SkipToStatement(peek.text);
  bool arrows = false;
  if (code == TOKEN_CASE || code == TOKEN_DEFAULT) {
    std::string stopText;
    code = ReadCaseLabel(label, stopText);
    peek.text += label + stopText;
    arrows = code == '>';
  }
  peek.Check(code);
  return arrows;
}

// A Java switch that no text may be put into: copied as read, its labels
// tracked, and reported (warning 1015) with what it is; the probe file is
// told why (`reason`).
void Engine::CopyUninstrumentedSwitch(const DispatchedToken& token, Lookahead& head, const std::string& header,
                                      const std::string& selector, const std::string& what,
                                      const std::string& reason) {
  OpenSwitch(token.braceDepth, selector, false);
  state.lines.Switch(false);
  head.TrackDirectives();
  Write(header);
  diagnostics.ReportMessage(SEVERITY_WARNING, 1015, file.inputPath, token.line,
                            "'" + token.text + "' statement " + what +
                                "\n"
                                "\t\t\t    ---->It and it's cases will not be instrumented!");
  probes.SwitchNotCounted(token.line, reason);
}

// this(v, switch (v) { ... });     Java text that a handler copies as read,
// from `line` on: every switch keyword in it, outside comments and literals,
// is reported (warning 1015) and told to the probe file, as a switch copied
// as read.
void Engine::ReportCopiedSwitches(const std::string& text, int line, const std::string& where) {
  auto isName = [](char c) {
    return c == '_' || c == '$' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t end = SkipLiteralOrComment(text, i);
    if (end != i) {
      line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                          text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
      i = end - 1;
    } else if (text[i] == '\n') {
      ++line;
    } else if (isName(text[i])) {
      end = i;
      while (end < text.size() && isName(text[end])) ++end;
      if (text.compare(i, end - i, "switch") == 0) {
        diagnostics.ReportMessage(SEVERITY_WARNING, 1015, file.inputPath, line,
                                  "'switch' statement " + where +
                                      "\n"
                                      "\t\t\t    ---->It and it's cases will not be instrumented!");
        probes.SwitchNotCounted(line, "it stands " + where);
      }
      i = end - 1;
    }
  }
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

void Engine::StartCaseGroup(SwitchRecord& top) {
  top.labelSeen = true;
  top.pieceEmpty = true;
  top.pieceJumps = 0;
  top.pieceOwnJumps = 0;
  top.pieceHead = 0;
  top.lastPieceJumps = false;
}

// Java refuses a statement that cannot be reached: a break after a statement
// that cannot complete normally (a jump, an endless loop, a switch whose
// every group returns, or an if, try or block made of such) does not
// compile.  Only jumps, loops and switches keep a statement from completing
// normally (and of loops not all: see NoteJavaLoopCompletes), so the last group surely ends normally when its last
// piece holds none of these keywords outside parentheses (inside them they belong to a
// lambda or an anonymous class of an expression).  Pieces end at a ';' of
// the body's own braces and parentheses, and at a '}' back at that level
// after which a statement starts; the last piece is the one the last such
// end began or, when nothing follows it, the one it ended.  A piece that
// begins with else or catch continues a statement whose other parts do not
// matter then: an if completes normally when its else branch does, a try
// when one of its handlers does (and its finally block, which stays in the
// handler's piece).  Anything else gets no break and falls into the added
// default.
void Engine::NoteJavaGroupToken(const DispatchedToken& token) {
  if (state.switchStack.empty() || token.code == TOKEN_BLANK) return;
  SwitchRecord& top = state.switchStack.back();
  if (!top.labelSeen || token.parenDepth != top.parenDepth) return;
  bool pieceEnds = false;
  if (token.code == ';') {
    pieceEnds = token.braceDepth == top.braceDepth + 1;
  } else if (token.code == '}') {
    if (token.braceDepth == top.braceDepth) return;  // the body's own
    pieceEnds = token.braceDepth == top.braceDepth + 1 && StatementFollows(token);
  }
  if (pieceEnds) {
    // A statement that a ';' of the body's level ends, and that can be
    // reached, holds its jumps inside braces only when they belong to a
    // lambda or a class of an expression, or to a statement that completes
    // normally after all: javac refuses a ';' after a block that cannot.
    // A piece that begins with if or else if is an if without else, which
    // completes normally: an else after it would begin the next piece.
    top.lastPieceJumps = top.pieceHead != 1 && (token.code == ';' ? top.pieceOwnJumps : top.pieceJumps) > 0;
    top.pieceJumps = 0;
    top.pieceOwnJumps = 0;
    top.pieceHead = 0;
    top.pieceEmpty = true;
    return;
  }
  if (top.pieceEmpty) {
    top.pieceHead = token.code == TOKEN_ELSE ? 0 : token.code == TOKEN_IF ? 1 : -1;
  } else if (top.pieceHead == 0) {
    top.pieceHead = token.code == TOKEN_IF ? 1 : -1;  // after the else
  }
  top.pieceEmpty = false;
  bool jump = false;
  switch (token.code) {
    case TOKEN_RETURN:
    case TOKEN_THROW:
    case TOKEN_BREAK:
    case TOKEN_CONTINUE:
    case TOKEN_WHILE:
    case TOKEN_FOR:
    case TOKEN_DO:
    case TOKEN_SWITCH:
      jump = true;
      break;
    case TOKEN_IDENTIFIER:
      jump = token.text == "yield";
      break;
    default:
      break;
  }
  if (!jump) return;
  ++top.pieceJumps;
  if (token.braceDepth == top.braceDepth + 1) ++top.pieceOwnJumps;
}

// while (it.hasNext())   for (T x : xs)      (Java, in a switch body) a loop
// that surely completes normally: one over a collection always does, a
// while or classic for loop when its condition cannot be a constant (it
// calls a method, indexes, assigns or increments, creates or tests a type),
// whatever its body does.  Its keyword is taken back from the piece.
void Engine::NoteJavaLoopCompletes(const DispatchedToken& token) {
  if (state.switchStack.empty()) return;
  SwitchRecord& top = state.switchStack.back();
  if (!top.labelSeen || token.parenDepth != top.parenDepth || top.pieceJumps == 0) return;
  --top.pieceJumps;
  if (token.braceDepth == top.braceDepth + 1 && top.pieceOwnJumps > 0) --top.pieceOwnJumps;
}

bool Engine::CannotBeConstant(std::string_view condition) {
  std::string code;
  code.reserve(condition.size());
  for (std::size_t i = 0; i < condition.size(); ++i) {
    char c = condition[i];
    if (c == '"' || c == '\'') {
      // A literal's text holds nothing of the expression.
      for (++i; i < condition.size() && condition[i] != c; ++i) {
        if (condition[i] == '\\') ++i;
      }
      code += ' ';
      continue;
    }
    code += c;
  }
  auto isName = [](char c) {
    return c == '_' || c == '$' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '[' || (c == '+' && i + 1 < code.size() && code[i + 1] == '+') ||
        (c == '-' && i + 1 < code.size() && code[i + 1] == '-')) {
      return true;
    }
    if (c == '(') {
      std::size_t k = i;
      while (k > 0 && (code[k - 1] == ' ' || code[k - 1] == '\t' || code[k - 1] == '\n')) --k;
      if (k > 0 && isName(code[k - 1])) return true;  // a call
    }
    if (c == '=') {
      char before = i > 0 ? code[i - 1] : ' ';
      char after = i + 1 < code.size() ? code[i + 1] : ' ';
      if (after != '=' && before != '=' && before != '!' && before != '<' && before != '>') return true;
      if (before == '<' && i > 1 && code[i - 2] == '<') return true;  // <<=
      if (before == '>' && i > 1 && code[i - 2] == '>') return true;  // >>= >>>=
    }
  }
  for (std::string_view word : {"new", "instanceof"}) {
    for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
      bool startsWord = at == 0 || !isName(code[at - 1]);
      bool endsWord = at + word.size() == code.size() || !isName(code[at + word.size()]);
      if (startsWord && endsWord) return true;
    }
  }
  return false;
}

// }  x = 1;      a statement starts after the brace, which ended one; not so
// before ';', ')', '.', an operator or instanceof (the brace ended a lambda,
// an anonymous class or an array initializer), nor before finally.
bool Engine::StatementFollows(const DispatchedToken& token) {
  Lookahead peek(*this, token);
  std::string blanks;
  std::string next;
  int code = reader.SkipWhiteSpace(blanks, next);
  peek.text += blanks + next;
  switch (code) {
    case TOKEN_IDENTIFIER:
      return next != "instanceof";
    case '{':
    case '}':
    case '(':
    case '@':
    case TOKEN_IF:
    case TOKEN_WHILE:
    case TOKEN_SWITCH:
    case TOKEN_CASE:
    case TOKEN_DO:
    case TOKEN_BREAK:
    case TOKEN_RETURN:
    case TOKEN_FOR:
    case TOKEN_DEFAULT:
    case TOKEN_STATIC:
    case TOKEN_CLASS:
    case TOKEN_CATCH:
    case TOKEN_SYNCHRONIZED:
    case TOKEN_TYPE_WORD:
    case TOKEN_ELSE:
    case TOKEN_CONTINUE:
    case TOKEN_TRY:
    case TOKEN_THROW:
      return true;
    default:
      return false;
  }
}

// }      of a switch body without a default label: one is added in front of it.
// A break goes before it, so that the last case group leaves the switch as
// it did instead of falling into the added default (which would count the
// implicit default and draw a fall-through warning): always in C and C++,
// on a line of its own; in Java when the group surely ends normally (see
// NoteJavaGroupToken), on the label's line, so that the copy still tells it
// from a break of the source that ends the group:
//   case 1: h(); }   gives   case 1: h(); break; default:
void Engine::WriteImplicitDefault(const DispatchedToken& token) {
  if (state.switchStack.empty()) return;
  SwitchRecord& top = state.switchStack.back();
  if (top.braceDepth != scan.braceDepth) return;
  if (top.ruleEnd != 0) EndArrowRule(top, token.line);  // its end was not seen
  if (top.defaultSeen || !top.instrumented || top.expression || top.exhaustive) return;
  if (top.arrows) {
    //   case 1 -> f(); }   gives   case 1 -> { <decision> f(); } default -> { <decision> }
    WriteAdded("default -> { ");
    WriteProbeResult(DefaultDecision(scan.lineNumber, scan.lineIndent, top.braceDepth));
    if (state.inFunction) state.lines.ImplicitDefault(state.ddpCounter, true);
    WriteAdded(" }\n" + token.indent);
    EmitPseudocodeRaw("!*SD*");
    return;
  }
  bool breakBefore = true;
  if (language != LANGUAGE_JAVA) {
    WriteAdded("break;\n" + token.indent);
  } else if (top.labelSeen && !(top.pieceEmpty ? top.lastPieceJumps : top.pieceHead != 1 && top.pieceJumps > 0)) {
    Write("break; ");
  } else {
    breakBefore = false;
  }
  WriteAdded("default:\n" + token.indent + "\t");
  WriteProbeResult(DefaultDecision(scan.lineNumber, scan.lineIndent, top.braceDepth));
  if (state.inFunction) state.lines.ImplicitDefault(state.ddpCounter, breakBefore);
  WriteAdded("\n" + token.indent);
  EmitPseudocodeRaw("!*SD*");
}

// case 3: std::string l = "abc"; return l.size(); }      (C++, no default)
// A default added in front of the '}' would jump over the initialization,
// which C++ refuses.  No label may follow such a declaration, so the default
// goes in front of it, in a block that only the jump enters:
//   if (false) { default: <decision> break; } std::string l = "abc"; ...
void Engine::WriteDefaultBeforeDeclaration(const DispatchedToken& token) {
  if (!state.inFunction || state.switchStack.empty()) return;
  SwitchRecord& top = state.switchStack.back();
  if (!top.instrumented || top.defaultSeen || token.braceDepth != top.braceDepth + 1) return;
  // At the start of a statement of the body itself.
  const int last = state.lastCode;
  bool statementStart = last == ';' || last == '{' || last == '}' || last == TOKEN_CASE ||
                        last == TOKEN_ALIAS_CASE || (last == ':' && !state.operandExpected);
  if (!statementStart || !IsInitializedDeclaration(token)) return;
  WriteAdded("if (false) { default:\n" + token.indent + "\t");
  WriteProbeResult(DefaultLabel(top, token.line, token.indent));
  state.lines.DefaultInBlock(state.ddpCounter);
  WriteAdded("\n" + token.indent + "break; }\n" + token.indent);
  EmitPseudocodeRaw("!*SD*");
}

// Type name [qualifiers, template arguments, '*', '&'] name [ [...] ] then '=',
// '(' or '{';  auto [a, b] = ...  as well.  Read ahead and given back.
bool Engine::IsInitializedDeclaration(const DispatchedToken& token) {
  static constexpr std::string_view kNoTypes[] = {"typedef", "sizeof",   "delete",   "new",      "co_await",
                                                  "co_yield", "co_return", "using",   "alignof",  "typeid"};
  for (std::string_view word : kNoTypes) {
    if (token.text == word) return false;
  }
  Lookahead peek(*this, token);
  int names = 1;
  bool automatic = token.text == "auto";
  std::string text;
  for (;;) {
    int code = reader.NextToken(text);
    peek.text += text;
    switch (code) {
      case TOKEN_BLANK:
      case '*':
      case '&':
        continue;
      case TOKEN_IDENTIFIER:
      case TOKEN_TYPE_WORD:
        ++names;
        automatic = automatic || text == "auto";
        continue;
      case '<': {
        std::string arguments;
        std::string closeText;
        int close = ReadTemplateArguments(arguments, closeText);
        peek.text += arguments + closeText;
        if (close != '>') return false;
        continue;
      }
      case '[': {
        if (names < 2 && !automatic) return false;
        std::string inner;
        std::string closeText;
        int close = reader.ReadUntilToken(inner, ']', closeText);
        peek.text += inner + closeText;
        if (close != ']') return false;
        names = 2;
        continue;
      }
      case '=':
      case '(':
      case '{':
        return names >= 2;
      default:
        return false;
    }
  }
}

// }      of a switch body: closes the block opened in front of the switch
void Engine::CloseSwitch(const DispatchedToken& token) {
  if (state.switchStack.empty() || state.switchStack.back().braceDepth != scan.braceDepth) return;
  const bool instrumented = state.switchStack.back().instrumented;
  const bool expression = state.switchStack.back().expression;
  if (instrumented && !expression) WriteAdded("\n" + token.indent + "}");
  // A switch opened before the current clause of a conditional block stays
  // open: the block's end removes it.
  if (state.preprocessorStack.empty() || state.preprocessorStack.back().openedCounts.back() != 0) {
    state.switchStack.pop_back();
    if (state.inFunction) state.lines.CloseSwitch();
    // A switch expression's end is no place where a default may have been
    // added: it sends a line of its own.
    if (instrumented) EmitPseudocodeLine(expression ? ":FIEX" : ":FISW", token.line);
  }
  if (!state.preprocessorStack.empty()) CountSwitchClosed();
}

}  // namespace vrinst
