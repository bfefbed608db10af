// The calls of alias macros: each is read with its argument list and handed
// on as one token that stands for the construct the macro hides, with the
// probe text of that construct added.
#include "alias/alias_macro.h"

#include "engine/engine.h"
#include "base/text_utils.h"

namespace vrinst {

namespace {

std::string Concatenate(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& t : texts) joined += t;
  return joined;
}

bool NeedsArgumentList(int keyword) {
  switch (keyword) {
    case ALIAS_FUNCTION_BRACE:
    case ALIAS_FUNCTION:
    case ALIAS_FOR:
    case ALIAS_WHILE:
    case ALIAS_IF:
    case ALIAS_SWITCH_BRACE:
    case ALIAS_SWITCH:
    case ALIAS_CATCH_BRACE:
    case ALIAS_CATCH:
      return true;
    default:
      return false;
  }
}

}  // namespace

int AliasExpander::ExpandAliasMacro(const AliasEntry& entry, std::string& text) {
  Call call{entry, text, engine_.scanner.TakeSnapshot(), engine_.scan.lineIndent};
  int code = Expand(call, text);
  aliasExpansionEnabled_ = true;
  return code;
}

int AliasExpander::Expand(Call& call, std::string& text) {
  const int keyword = call.entry.keyword;
  if (NeedsArgumentList(keyword) && call.entry.parameters.empty()) return TOKEN_IDENTIFIER;

  // While the engine reads ahead, what it reads is mostly given back and read
  // again; a macro expanded now would be expanded a second time then, with the
  // probe text of the first expansion in its arguments.  Only the brace and
  // semicolon forms, which add no probe text, are recognised in a look-ahead.
  bool addsProbeText = keyword != ALIAS_OPEN_BRACE && keyword != ALIAS_CLOSE_BRACE && keyword != ALIAS_SEMICOLON;
  if (addsProbeText && engine_.scan.captureMode) return TOKEN_IDENTIFIER;
  // The same holds inside the head tail of a function form, which is given
  // back when its brace is missing; there a nested function form would also
  // recurse without bound.  Brace and semicolon forms are still recognised.
  if (addsProbeText && readingHeadTail_) return TOKEN_IDENTIFIER;

  // Macros inside the call are copied as written.
  aliasExpansionEnabled_ = false;
  if (!call.entry.parameters.empty()) {
    if (int code = ReadArguments(call)) return code;
  }

  switch (keyword) {
    case ALIAS_OPEN_BRACE:
    case ALIAS_CLOSE_BRACE:
    case ALIAS_SEMICOLON:
      return ExpandBraceOrSemicolon(call, text);
    case ALIAS_FUNCTION_BRACE:
    case ALIAS_FUNCTION:
      return ExpandFunction(call, text);
    case ALIAS_FOR:
    case ALIAS_WHILE:
    case ALIAS_IF:
      return ExpandCondition(call, text);
    case ALIAS_SWITCH_BRACE:
    case ALIAS_SWITCH:
      return ExpandSwitch(call, text);
    case ALIAS_CASE_COLON:
    case ALIAS_CASE:
    case ALIAS_DEFAULT_COLON:
    case ALIAS_DEFAULT:
      return ExpandLabel(call, text);
    case ALIAS_CATCH_BRACE:
    case ALIAS_CATCH:
      return ExpandCatch(call, text);
    default:
      return TOKEN_IDENTIFIER;
  }
}

// NAME ( arg , arg ... )
int AliasExpander::ReadArguments(Call& call) {
  TokenReader& reader = engine_.reader;
  if (!reader.ReadParenGroup(call.whiteSpace, call.tokens)) {
    // Either the token after the blanks was no "(" (it is the only entry of
    // `tokens`), or the input ended inside the group: then the "(" has been
    // counted and not yet matched.
    bool opened = engine_.scan.parenDepth > call.snapshot.parenDepth;
    std::string readText = call.whiteSpace + (opened ? "(" : "") + Concatenate(call.tokens);
    return GiveBack(call, 1016, "ERROR reading params for macro '" + call.name + "'", readText);
  }
  if (!TokenReader::SplitArguments(call.tokens, call.arguments) ||
      call.arguments.size() != call.entry.parameters.size()) {
    std::string readText = call.whiteSpace + "(" + Concatenate(call.tokens) + ")";
    return GiveBack(call, 1017, "ERROR splitting params for macro '" + call.name + "'", readText);
  }
  call.hasArguments = true;
  call.callText = call.whiteSpace;
  return 0;
}

// BLOCK_BEGIN     BLOCK_END     NOTHING()
int AliasExpander::ExpandBraceOrSemicolon(Call& call, std::string& text) {
  if (call.hasArguments) call.callText += "(" + Concatenate(call.tokens) + ")";
  int token;
  switch (call.entry.keyword) {
    case ALIAS_OPEN_BRACE:
      ++engine_.scan.braceDepth;
      token = '{';
      break;
    case ALIAS_CLOSE_BRACE:
      --engine_.scan.braceDepth;
      token = '}';
      break;
    default:
      call.callText += " ";
      token = ';';
      break;
  }
  text += call.callText;
  return token;
}

// FUNCTION_HEAD(type, $$, args)           (the body's brace is in the macro)
// FUNCTION(type, $$, args) tail {
int AliasExpander::ExpandFunction(Call& call, std::string& text) {
  call.callText += ArgumentList(call);
  if (call.entry.keyword == ALIAS_FUNCTION) {
    std::string tail;
    std::string stopText;
    aliasExpansionEnabled_ = true;
    readingHeadTail_ = true;
    int stop = engine_.ReadFunctionHeadTail(tail, stopText);
    readingHeadTail_ = false;
    aliasExpansionEnabled_ = false;
    call.callText += tail;
    if (stop == ';') {
      // A declaration: copied as written, nothing to instrument.
      call.callText += stopText;
      text += call.callText;
      return TOKEN_VERBATIM;
    }
    if (stop != '{') {
      std::string message = "Found { after macro '" + call.name + call.callText + "'";
      if (stop != TOKEN_END) call.callText += stopText;
      return GiveBack(call, 1018, message, call.callText);
    }
    call.callText += stopText;
  } else {
    ++engine_.scan.braceDepth;
  }
  int line = engine_.scan.lineNumber;

  if (engine_.language == LANGUAGE_JAVA) {
    // The peek is given back; macros met in it are left for the main loop.
    bool savedCapture = engine_.scan.captureMode;
    engine_.scan.captureMode = true;
    std::string constructorCall;
    if (engine_.reader.ReadConstructorCall(constructorCall)) call.callText += constructorCall;
    engine_.scan.captureMode = savedCapture;
  }

  engine_.state.inFunction = true;
  engine_.state.functionDepth = engine_.scan.braceDepth - 1;
  ProbeResult result =
      engine_.probes.FunctionBeginning(RemoveNewlines(MarkedArgument(call)), line, engine_.Qualifier(), call.indent);
  call.callText += "\n" + call.indent + "/* function begin */\n" + Engine::ProbeText(result) + "\n";
  text += call.callText;
  return TOKEN_VERBATIM;
}

// IF_OK(cond)     LOOP_WHILE(cond)     FOR_EACH(init, $$, step)
int AliasExpander::ExpandCondition(Call& call, std::string& text) {
  EngineState& state = engine_.state;
  // The blanks between the name and the list are not kept.
  text += "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    if (call.entry.parameters[i] != "$$") {
      text += call.arguments[i] + ",";
      continue;
    }
    std::string kind;
    std::string endKind;
    switch (call.entry.keyword) {
      case ALIAS_FOR:
        kind = "For-Loop";
        endKind = "End-For-Loop";
        break;
      case ALIAS_WHILE:
        if (engine_.WhileClosesDo()) {
          kind = "Repeat";
          endKind = "End-Repeat";
          state.doStack.pop_back();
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
    int n = ++state.ddpCounter;
    ProbeResult result =
        engine_.probes.Condition(call.snapshot.lineNumber, kind, endKind, n, n + 1, call.arguments[i]);
    ++state.ddpCounter;
    text += Engine::ProbeText(result) + ",";
  }
  text.back() = ')';
  return TOKEN_VERBATIM;
}

// SELECT(selector) {        SELECT_BLOCK(selector)      (the brace is in the macro)
int AliasExpander::ExpandSwitch(Call& call, std::string& text) {
  call.callText += ArgumentList(call);
  if (call.entry.keyword == ALIAS_SWITCH) {
    if (!ReadClosingMark(call, '{')) return TOKEN_IDENTIFIER;
  } else {
    ++engine_.scan.braceDepth;
  }
  // An indented switch inside a case group of an enclosing switch: that
  // group's decision comes before the block opened in front of this switch.
  if (!call.indent.empty()) engine_.EmitPendingCaseDecision(TOKEN_VERBATIM);

  EngineState& state = engine_.state;
  // Counted like a switch keyword, so that a conditional-compilation clause
  // that holds the whole switch lets its closing brace end it.
  if (!state.preprocessorStack.empty()) engine_.CountSwitchOpened();
  int depth = engine_.scan.braceDepth - 1;
  SwitchRecord record;
  record.braceDepth = depth;
  record.selector = MarkedArgument(call);
  state.switchStack.push_back(record);

  ProbeResult result = engine_.probes.SwitchBeginning(depth);
  text = "{\n" + call.indent + Engine::ProbeText(result) + "\n" + call.indent + text + call.callText;
  return TOKEN_VERBATIM;
}

// WHEN(value)     WHEN_LABEL(value) :     OTHERWISE     OTHERWISE_LABEL :
int AliasExpander::ExpandLabel(Call& call, std::string& text) {
  const int keyword = call.entry.keyword;
  if (call.hasArguments) call.callText += ArgumentList(call);
  std::string value = MarkedArgument(call);
  if (keyword == ALIAS_CASE_COLON && value.empty()) {
    // Nothing to compare the selector with: the call goes on as plain code.
    RestoreSnapshot(call);
    engine_.reader.RollBack(call.callText);
    return TOKEN_IDENTIFIER;
  }
  if (keyword == ALIAS_CASE || keyword == ALIAS_DEFAULT) {
    if (!ReadClosingMark(call, ':')) return TOKEN_IDENTIFIER;
  }

  EngineState& state = engine_.state;
  if (state.switchStack.empty()) {
    engine_.ReportCaseWithoutSwitch(call.snapshot.lineNumber);
    text += call.callText;
    return TOKEN_VERBATIM;
  }
  SwitchRecord& top = state.switchStack.back();
  if (!top.instrumented) {
    // A label of a Java switch with arrow labels: copied.
    text += call.callText;
    return TOKEN_VERBATIM;
  }
  if (keyword == ALIAS_CASE_COLON || keyword == ALIAS_CASE) {
    // The group's decision is written before the first statement after it.
    if (top.caseCondition.empty()) top.caseLine = engine_.scan.lineNumber;
    top.casePending = true;
    if (!top.caseCondition.empty()) top.caseCondition += " || ";
    top.caseCondition += top.selector + " == " + value;
    text += call.callText;
    return TOKEN_ALIAS_CASE;
  }

  top.defaultSeen = true;
  top.casePending = false;
  int ddp = ++state.ddpCounter;
  int line = keyword == ALIAS_DEFAULT_COLON ? call.snapshot.lineNumber : engine_.scan.lineNumber;
  ProbeResult result = engine_.probes.DecisionPath(line, "Else-Case", ddp, "otherwise",
                                                      DefaultDecisionIndentation(call.indent), top.braceDepth);
  call.callText += "\n" + call.indent + "\t" + Engine::ProbeText(result);
  text += call.callText;
  return TOKEN_VERBATIM;
}

// ON_ERROR(declaration) {      ON_ERROR_BLOCK(declaration)     (the brace is in the macro)
int AliasExpander::ExpandCatch(Call& call, std::string& text) {
  call.callText += ArgumentList(call);
  int line;
  if (call.entry.keyword == ALIAS_CATCH) {
    if (!ReadClosingMark(call, '{')) return TOKEN_IDENTIFIER;
    line = engine_.scan.lineNumber;
  } else {
    ++engine_.scan.braceDepth;
    line = call.snapshot.lineNumber;
  }
  call.callText += "\n" + call.indent + "\t";
  int ddp = ++engine_.state.ddpCounter;
  ProbeResult result = engine_.probes.Exception(line, "Exception", ddp, MarkedArgument(call));
  text += call.callText + Engine::ProbeText(result);
  return TOKEN_VERBATIM;
}

bool AliasExpander::ReadClosingMark(Call& call, int mark) {
  std::string space;
  std::string markText;
  int code = engine_.reader.SkipWhiteSpace(space, markText);
  call.callText += space;
  if (code == mark) {
    call.callText += markText;
    return true;
  }
  std::string message = std::string("Found ") + static_cast<char>(mark) + " after macro '" + call.name +
                        call.callText + "'";
  if (code != TOKEN_END) call.callText += markText;
  GiveBack(call, 1018, message, call.callText);
  return false;
}

int AliasExpander::GiveBack(Call& call, int message, const std::string& messageText, const std::string& readText) {
  RestoreSnapshot(call);
  ReportError(call, message, messageText);
  engine_.reader.RollBack(readText);
  return TOKEN_IDENTIFIER;
}

void AliasExpander::RestoreSnapshot(const Call& call) {
  engine_.scanner.RestoreSnapshot(call.snapshot);
  engine_.scan.lineIndent = call.indent;
}

void AliasExpander::ReportError(const Call& call, int number, const std::string& text) {
  engine_.diagnostics.ReportMessage(SEVERITY_ERROR, number, engine_.file.inputPath, call.snapshot.lineNumber, text);
}

std::string AliasExpander::MarkedArgument(const Call& call) {
  if (!call.hasArguments) return {};
  for (std::size_t i = call.entry.parameters.size(); i-- > 0;) {
    if (call.entry.parameters[i] == "$$") return call.arguments[i];
  }
  return {};
}

std::string AliasExpander::ArgumentList(const Call& call) {
  return "(" + Join(call.arguments, ",") + ")";
}

}  // namespace vrinst
