// The calls of alias macros: each is read with its argument list, and with
// the brace, colon or function-head tail that the source supplies after it,
// and handed to the engine as a typed token for the construct the macro
// hides.  The brace and semicolon forms stand for plain tokens and are
// returned as such.  A call that does not have the shape its alias needs is
// reported and given back, and the name goes on as an identifier.
#include "alias/alias_macro.h"

#include "base/text_utils.h"
#include "lexer/token_codes.h"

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

AliasConstruct ConstructOf(int keyword) {
  switch (keyword) {
    case ALIAS_FUNCTION_BRACE:
      return AliasConstruct::kFunctionWithBrace;
    case ALIAS_FUNCTION:
      return AliasConstruct::kFunction;
    case ALIAS_FOR:
      return AliasConstruct::kFor;
    case ALIAS_WHILE:
      return AliasConstruct::kWhile;
    case ALIAS_SWITCH_BRACE:
      return AliasConstruct::kSwitchWithBrace;
    case ALIAS_SWITCH:
      return AliasConstruct::kSwitch;
    case ALIAS_CASE_COLON:
      return AliasConstruct::kCaseWithColon;
    case ALIAS_CASE:
      return AliasConstruct::kCase;
    case ALIAS_DEFAULT_COLON:
      return AliasConstruct::kDefaultWithColon;
    case ALIAS_DEFAULT:
      return AliasConstruct::kDefault;
    case ALIAS_CATCH_BRACE:
      return AliasConstruct::kCatchWithBrace;
    case ALIAS_CATCH:
      return AliasConstruct::kCatch;
    default:
      return AliasConstruct::kIf;
  }
}

}  // namespace

int AliasExpander::ExpandAliasMacro(const AliasEntry& entry, std::string& text) {
  Read read{entry, reader_.scanner().TakeSnapshot()};
  read.call.construct = ConstructOf(entry.keyword);
  read.call.name = text;
  read.call.line = read.snapshot.lineNumber;
  read.call.indent = scan_.lineIndent;
  int code = Expand(read, text);
  aliasExpansionEnabled_ = true;
  return code;
}

int AliasExpander::Expand(Read& read, std::string& text) {
  const int keyword = read.entry.keyword;
  if (keyword < ALIAS_OPEN_BRACE || keyword > ALIAS_CATCH) return TOKEN_IDENTIFIER;
  if (NeedsArgumentList(keyword) && read.entry.parameters.empty()) return TOKEN_IDENTIFIER;

  // While the engine reads ahead, what it reads is mostly given back and read
  // again; a macro expanded now would be expanded a second time then, with the
  // probe text of the first expansion in its arguments.  Only the brace and
  // semicolon forms, which add no probe text, are recognised in a look-ahead.
  bool addsProbeText = keyword != ALIAS_OPEN_BRACE && keyword != ALIAS_CLOSE_BRACE && keyword != ALIAS_SEMICOLON;
  if (addsProbeText && scan_.captureMode) return TOKEN_IDENTIFIER;
  // The same holds inside the head tail of a function form, which is given
  // back when its brace is missing; there a nested function form would also
  // recurse without bound.  Brace and semicolon forms are still recognised.
  if (addsProbeText && readingHeadTail_) return TOKEN_IDENTIFIER;

  // Macros inside the call are copied as written.
  aliasExpansionEnabled_ = false;
  if (!read.entry.parameters.empty()) {
    if (int code = ReadArguments(read)) return code;
  }

  AliasCall& call = read.call;
  // The list as written: the blanks around the commas stay in the arguments.
  const std::string argumentList = "(" + Join(call.arguments, ",") + ")";
  switch (keyword) {
    case ALIAS_OPEN_BRACE:
    case ALIAS_CLOSE_BRACE:
    case ALIAS_SEMICOLON:
      return ExpandBraceOrSemicolon(read, text);
    case ALIAS_FUNCTION_BRACE:
    case ALIAS_SWITCH_BRACE:
    case ALIAS_CATCH_BRACE:
      // FUNCTION_HEAD(type, $$, args)   SELECT_BLOCK(selector)   ON_ERROR_BLOCK(declaration)
      // The brace is part of the macro.
      call.callText += argumentList;
      ++scan_.braceDepth;
      break;
    case ALIAS_FUNCTION: {
      // FUNCTION(type, $$, args) tail {
      call.callText += argumentList;
      int code;
      if (!ReadHeadTail(read, text, code)) return code;
      break;
    }
    case ALIAS_SWITCH:
    case ALIAS_CATCH:
      // SELECT(selector) {     ON_ERROR(declaration) {
      call.callText += argumentList;
      if (!ReadClosingMark(read, '{')) return TOKEN_IDENTIFIER;
      break;
    case ALIAS_CASE_COLON:
    case ALIAS_CASE:
    case ALIAS_DEFAULT_COLON:
    case ALIAS_DEFAULT:
      // WHEN(value)     WHEN_LABEL(value) :     OTHERWISE     OTHERWISE_LABEL :
      if (read.hasArguments) call.callText += argumentList;
      if (keyword == ALIAS_CASE_COLON && call.MarkedArgument().empty()) {
        // Nothing to compare the selector with: the call goes on as plain code.
        RestoreSnapshot(read);
        reader_.RollBack(call.callText);
        return TOKEN_IDENTIFIER;
      }
      if (keyword == ALIAS_CASE || keyword == ALIAS_DEFAULT) {
        if (!ReadClosingMark(read, ':')) return TOKEN_IDENTIFIER;
      }
      break;
    default:
      // IF_OK(cond)     LOOP_WHILE(cond)     FOR_EACH(init, $$, step)
      call.callText += argumentList;
      break;
  }
  return client_.InstrumentAliasCall(call, text);
}

// NAME ( arg , arg ... )
int AliasExpander::ReadArguments(Read& read) {
  AliasCall& call = read.call;
  std::string whiteSpace;
  // A directive line among the arguments is one of their tokens, written
  // with the call (or given back with it): it is not echoed at once too.
  const bool directivesInText = scan_.directivesInText;
  scan_.directivesInText = true;
  const bool grouped = reader_.ReadParenGroup(whiteSpace, read.tokens);
  scan_.directivesInText = directivesInText;
  if (!grouped) {
    // Either the token after the blanks was no "(" (it is the only entry of
    // `tokens`), or the input ended inside the group: then the "(" has been
    // counted and not yet matched.
    bool opened = scan_.parenDepth > read.snapshot.parenDepth;
    std::string readText = whiteSpace + (opened ? "(" : "") + Concatenate(read.tokens);
    return GiveBack(read, 1016, "ERROR reading params for macro '" + call.name + "'", readText);
  }
  if (!TokenReader::SplitArguments(read.tokens, call.arguments) ||
      call.arguments.size() != read.entry.parameters.size()) {
    std::string readText = whiteSpace + "(" + Concatenate(read.tokens) + ")";
    return GiveBack(read, 1017, "ERROR splitting params for macro '" + call.name + "'", readText);
  }
  read.hasArguments = true;
  for (const std::string& parameter : read.entry.parameters) call.marked.push_back(parameter == "$$");
  call.callText = whiteSpace;
  return 0;
}

// BLOCK_BEGIN     BLOCK_END     NOTHING()
int AliasExpander::ExpandBraceOrSemicolon(Read& read, std::string& text) {
  std::string& callText = read.call.callText;
  if (read.hasArguments) callText += "(" + Concatenate(read.tokens) + ")";
  int token;
  switch (read.entry.keyword) {
    case ALIAS_OPEN_BRACE:
      ++scan_.braceDepth;
      token = '{';
      break;
    case ALIAS_CLOSE_BRACE:
      --scan_.braceDepth;
      token = '}';
      break;
    default:
      callText += " ";
      token = ';';
      break;
  }
  text += callText;
  return token;
}

// FUNCTION(type, $$, args) tail {      or      ... tail ;   (a declaration)
bool AliasExpander::ReadHeadTail(Read& read, std::string& text, int& code) {
  AliasCall& call = read.call;
  std::string tail;
  std::string stopText;
  aliasExpansionEnabled_ = true;
  readingHeadTail_ = true;
  int stop = client_.ReadFunctionHeadTail(tail, stopText);
  readingHeadTail_ = false;
  aliasExpansionEnabled_ = false;
  call.callText += tail;
  if (stop == ';') {
    // A declaration: copied as written, nothing to instrument.
    text += call.callText + stopText;
    code = TOKEN_VERBATIM;
    return false;
  }
  if (stop != '{') {
    std::string message = "Found { after macro '" + call.name + call.callText + "'";
    if (stop != TOKEN_END) call.callText += stopText;
    code = GiveBack(read, 1018, message, call.callText);
    return false;
  }
  call.callText += stopText;
  return true;
}

bool AliasExpander::ReadClosingMark(Read& read, int mark) {
  std::string& callText = read.call.callText;
  std::string space;
  std::string markText;
  int code = reader_.SkipWhiteSpace(space, markText);
  callText += space;
  if (code == mark) {
    callText += markText;
    return true;
  }
  std::string message =
      std::string("Found ") + static_cast<char>(mark) + " after macro '" + read.call.name + callText + "'";
  if (code != TOKEN_END) callText += markText;
  GiveBack(read, 1018, message, callText);
  return false;
}

int AliasExpander::GiveBack(Read& read, int message, const std::string& messageText, const std::string& readText) {
  RestoreSnapshot(read);
  ReportError(read, message, messageText);
  reader_.RollBack(readText);
  return TOKEN_IDENTIFIER;
}

void AliasExpander::RestoreSnapshot(const Read& read) {
  reader_.scanner().RestoreSnapshot(read.snapshot);
  scan_.lineIndent = read.call.indent;
}

void AliasExpander::ReportError(const Read& read, int number, const std::string& text) {
  diagnostics_.ReportMessage(SEVERITY_ERROR, number, inputPath_, read.snapshot.lineNumber, text);
}

}  // namespace vrinst
