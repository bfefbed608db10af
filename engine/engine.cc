// Engine state, the main loop, the dispatch table, the dispatch of alias
// calls and the actions for ':', ';', '?' and '}'.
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
  // One record for every token of the file, so that its texts keep their room.
  DispatchedToken token;
  for (;;) {
    int code = reader.NextToken(token.text);
    if (code == TOKEN_END) break;
    // For the record of original lines: the token began that many lines
    // back (a loop label read before it is written in front of it).  The
    // text an alias call gives back holds added lines too: it goes on from
    // the text before it.
    if (out_.RecordsLines() && code != TOKEN_VERBATIM)
      out_.SetOriginalLine(scan.lineNumber - scanner.CountLineEnds(token.text) - scanner.CountLineEnds(state.loopLabel));
    if (code == TOKEN_BLANK && language != LANGUAGE_JAVA && state.loopLabel.empty() &&
        (token.text.empty() || token.text[0] != '#')) {
      // Blanks, a comment or a line break, which is most of a file: what the
      // steps below do with them comes down to this.
      Write(token.text);
      state.afterNonJump = true;
      continue;
    }
    if (!file.fileBeginningDone && code != TOKEN_BLANK && code != TOKEN_PACKAGE) EnsureFileBeginning();
    EmitPendingCaseDecision(code, token.text);

    token.code = code;
    token.line = scan.lineNumber;
    token.braceDepth = scan.braceDepth;
    token.parenDepth = scan.parenDepth;
    token.indent = scan.lineIndent;
    // A loop label is read only before a for, which takes it; an alias call
    // standing there instead gets it in front.
    if (!state.loopLabel.empty() && code != TOKEN_FOR) {
      Write(state.loopLabel);
      state.loopLabel.clear();
    }
    const bool conditionalColon = code == ':' && state.openQuestionMarks > 0;
    if (language == LANGUAGE_CPP && (code == TOKEN_IDENTIFIER || code == TOKEN_TYPE_WORD)) {
      WriteDefaultBeforeDeclaration(token);
    }
    if (language == LANGUAGE_JAVA) NoteJavaGroupToken(token);
    state.lines.SetActive(state.inFunction);
    const bool lineToken = state.inFunction && code != TOKEN_BLANK && code != TOKEN_DIRECTIVE &&
                           (code < TOKEN_PP_IF || code > TOKEN_PP_ENDIF);
    if (lineToken) {
      state.lines.NoteToken(code, token.line, token.parenDepth, token.braceDepth,
                            static_cast<int>(state.preprocessorStack.size()));
      if (code == TOKEN_IDENTIFIER) {
        if (int flow = state.flowMacros.FlowOf(token.text)) {
          state.lines.HiddenFlow((flow & FlowMacros::kJumps) != 0, (flow & FlowMacros::kLabels) != 0, token.line);
        }
      }
    }
    Dispatch(token);
    if (code == '}' && state.inFunction) {
      state.lines.SetActive(true);
      state.lines.NoteClosingBrace(token.line, scan.braceDepth);
    }

    if (code != TOKEN_BLANK && code != TOKEN_DIRECTIVE && (code < TOKEN_PP_IF || code > TOKEN_PP_ENDIF)) {
      state.operandExpected = WantsOperand(code, token.text, conditionalColon) || state.operandAfterCopy;
      state.operandAfterCopy = false;
      state.nameAfterBrace = code == TOKEN_IDENTIFIER && state.lastCode == '}';
      state.lastCode = code;
      state.lastWasEnum = code == TOKEN_TYPE_WORD && token.text == "enum";
    }
    state.afterNonJump = !IsJumpKeyword(code);
    if (code == TOKEN_IDENTIFIER) state.lastIdentifier = token.text;
  }
}

void Engine::Dispatch(const DispatchedToken& token) {
  switch (token.code) {
    case ':':
      return ColonAction(token);
    case ';':
      return SemicolonAction(token);
    case '?':
      // A Java wildcard (List<?>, Map<K, ? extends V>) opens no conditional
      // expression: left open, it would take a later label's ':' for its own.
      if (!(language == LANGUAGE_JAVA && (state.lastCode == '<' || state.lastCode == ','))) {
        ++state.openQuestionMarks;
      }
      Write(token.text);
      return;
    case '}':
      return ClosingBraceAction(token);
    case ')':
      CloseEnclosedReturnBlocks();
      Write(token.text);
      return;
    case '~':
    case TOKEN_OPERATOR:
    case TOKEN_IDENTIFIER:
    case TOKEN_ELSE:
      return HandleIdentifierGroup(token);
    case TOKEN_IF:
    case TOKEN_WHILE:
      return HandleIfWhile(token);
    case TOKEN_SWITCH:
      return HandleSwitch(token);
    case TOKEN_CASE:
    case TOKEN_DEFAULT:
      return HandleCaseDefault(token);
    case TOKEN_DO:
      return HandleDo(token);
    case TOKEN_GOTO:
      return HandleGoto(token);
    case TOKEN_BREAK:
      return HandleBreak(token);
    case TOKEN_CONTINUE:
      return HandleContinue(token);
    case TOKEN_THROW:
      return HandleThrow(token);
    case TOKEN_RETURN:
      return HandleReturn(token);
    case TOKEN_FOR:
      return HandleFor(token);
    case TOKEN_STATIC:
      return HandleStatic(token);
    case TOKEN_NAMESPACE:
    case TOKEN_CLASS:
    case TOKEN_UNION:
    case TOKEN_STRUCT:
      return HandleScopeHead(token);
    case TOKEN_CATCH:
    case TOKEN_SYNCHRONIZED:
      return HandleCatchSynchronized(token);
    case TOKEN_FINALLY:
      return HandleFinally(token);
    case TOKEN_TRY:
      return HandleTry(token);
    case TOKEN_DIRECTIVE:
      return;  // the scanner has written the line already
    case TOKEN_TEMPLATE:
      return HandleTemplate(token);
    case TOKEN_PACKAGE:
      return HandlePackage(token);
    case '@':
      if (language == LANGUAGE_JAVA) return HandleJavaAnnotation(token);
      Write(token.text);
      return;
    default:
      Write(token.text);
      return;
  }
}

// A call of an alias macro, recognised by the alias expander while the token
// was read, goes to the handler of the construct it stands for.
int Engine::InstrumentAliasCall(const AliasCall& call, std::string& text) {
  switch (call.construct) {
    case AliasConstruct::kFunctionWithBrace:
    case AliasConstruct::kFunction:
      return InstrumentAliasFunction(call, text);
    case AliasConstruct::kFor:
    case AliasConstruct::kWhile:
    case AliasConstruct::kIf:
      return InstrumentAliasCondition(call, text);
    case AliasConstruct::kSwitchWithBrace:
    case AliasConstruct::kSwitch:
      return InstrumentAliasSwitch(call, text);
    case AliasConstruct::kCaseWithColon:
    case AliasConstruct::kCase:
    case AliasConstruct::kDefaultWithColon:
    case AliasConstruct::kDefault:
      return InstrumentAliasLabel(call, text);
    case AliasConstruct::kCatchWithBrace:
    case AliasConstruct::kCatch:
      return InstrumentAliasCatch(call, text);
  }
  return TOKEN_VERBATIM;
}

// label :      (inside a function)   and the ':' of  a ? b : c
void Engine::ColonAction(const DispatchedToken& token) {
  if (state.openQuestionMarks > 0) {
    --state.openQuestionMarks;
  } else if (!state.lastIdentifier.empty() && state.inFunction) {
    EmitPseudocodeRaw("!", state.lastIdentifier);
  }
  Write(token.text);
}

// statement ;
void Engine::SemicolonAction(const DispatchedToken& token) {
  if (InJavaEnumConstants(scan.braceDepth)) state.javaEnumStack.back().constants = false;
  bool closesReturn = SemicolonClosesReturn();
  bool noElseFollows = false;
  NoteDoBodyEnd();
  if (state.inFunction && state.afterNonJump && !closesReturn) EmitPseudocodeLine(":RIEN /1", token.line);
  if (!state.ifStack.empty() && state.ifStack.back().braceDepth == scan.braceDepth) {
    noElseFollows = NoElseFollows(token);
  }
  Write(token.text);
  // The block around a return belongs inside whatever the ';' closes: a loop
  // wrapper written by the closing below must come after its '}'.
  if (closesReturn) CloseReturnBlock();
  // Outside functions too (see ClosingBraceAction).
  CloseFinishedStatements(token.line, scan.braceDepth, noElseFollows, false, false);
  if (language == LANGUAGE_JAVA) EndArrowRule(token);
}

// }   (the scanner has already decremented braceDepth)
void Engine::ClosingBraceAction(const DispatchedToken& token) {
  // A try whose enclosing block ends here can get no catch any more (it had
  // only a finally, or was a try-with-resources alone); left on the stack it
  // would hide the try of an enclosing handler.
  while (!state.tryStack.empty() && state.tryStack.back().braceDepth > scan.braceDepth) state.tryStack.pop_back();
  CloseEnclosedReturnBlocks();
  if (!state.javaEnumStack.empty() && state.javaEnumStack.back().braceDepth == scan.braceDepth) {
    state.javaEnumStack.pop_back();
  }
  EndScope(token);
  WriteImplicitDefault(token);
  Write(token.text);
  if (language == LANGUAGE_JAVA) EndArrowRule(token);
  CloseSwitch(token);
  const bool functionEnds = state.inFunction && state.functionDepth == scan.braceDepth;
  if (functionEnds) EndFunction(token);
  NoteDoBodyEnd();
  // Statements outside functions (in a lambda or an initializer block of a
  // field) close as well: a loop's wrapper must be closed where it ends.
  if (!functionEnds) {
    bool noElseFollows = false;
    bool noCatchFollows = false;
    if (!state.ifStack.empty() && state.ifStack.back().braceDepth == scan.braceDepth) {
      noElseFollows = NoElseFollows(token);
    }
    if (!state.catchStack.empty() && state.catchStack.back().braceDepth == scan.braceDepth) {
      noCatchFollows = NoCatchFollows(token);
    }
    CloseFinishedStatements(token.line, scan.braceDepth, noElseFollows, noCatchFollows, true);
  }
}

bool Engine::SemicolonClosesReturn() const {
  return !state.returnBlockStack.empty() && state.returnBlockStack.back().braceDepth == scan.braceDepth &&
         state.returnBlockStack.back().parenDepth == scan.parenDepth;
}

namespace {

bool IsNameCharacter(char c) {
  return c == '_' || c == '$' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

void Engine::NoteWrittenLine(std::string_view text) {
  std::size_t newline = text.rfind('\n');
  if (newline != std::string_view::npos) {
    lineHead_.clear();
    lineLast_ = 0;
    text.remove_prefix(newline + 1);
  }
  // Plain loops: find_first_not_of and find_last_not_of look each character
  // up in the set with a library call.
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t end = text.size();
  while (end > 0 && blank(text[end - 1])) --end;
  if (end == 0) {
    if (!lineHead_.empty() && lineHead_.size() < kLineHead) lineHead_.append(text.substr(0, kLineHead - lineHead_.size()));
    return;
  }
  lineLast_ = text[end - 1];
  if (lineHead_.size() < kLineHead) {
    if (lineHead_.empty()) {
      std::size_t first = 0;
      while (blank(text[first])) ++first;
      text.remove_prefix(first);
      lineHeadDepth_ = scan.braceDepth;
    }
    lineHead_.append(text.substr(0, kLineHead - lineHead_.size()));
  }
}

void Engine::SeparateFromGuardedStatement() {
  // A brace opened or closed on the line since the guard: the block stands
  // in a compound statement, which gcc never takes for a guarded one.
  //   if (n > max) { err = 1; return 1; }      the return's block needs no ';'
  if (language == LANGUAGE_JAVA || lineLast_ != ';' || scan.braceDepth != lineHeadDepth_) return;
  for (std::string_view guard : {"if", "else", "while", "for"}) {
    if (lineHead_.starts_with(guard) &&
        (lineHead_.size() == guard.size() || !IsNameCharacter(lineHead_[guard.size()]))) {
      Write(";");
      return;
    }
  }
}

void Engine::CloseEnclosedReturnBlocks() {
  while (!state.returnBlockStack.empty()) {
    const ReturnBlock& top = state.returnBlockStack.back();
    bool enclosed = top.braceDepth > scan.braceDepth ||
                    (top.braceDepth == scan.braceDepth && top.parenDepth > scan.parenDepth);
    if (!enclosed) return;
    CloseReturnBlock();
  }
}

void Engine::CloseReturnBlock() {
  WriteAdded("\n" + state.returnBlockStack.back().indent + "}");
  state.returnBlockStack.pop_back();
}

void Engine::EchoDirective(std::string_view text, bool textFirst) {
  state.flowMacros.NoteDirective(text);
  if (state.heldDirectives != nullptr) {
    EnsureFileBeginning();
    state.heldDirectives->append(text);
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

void Engine::WriteProbeResult(const ProbeResult& result) {
  if (result) {
    WriteAdded(*result);
  } else {
    WriteAdded(kTclErrorText);
  }
}

void Engine::WriteProbeResult(const ProbeResult& result, std::string_view copied) {
  int breaks = scanner.CountLineEnds(copied);
  if (!result || breaks == 0 || !out_.RecordsLines()) return WriteProbeResult(result);
  const std::string& text = *result;
  if (scanner.CountLineEnds(text) == breaks) return Write(text);
  std::size_t at = text.find(copied);
  if (at == std::string::npos || text.find(copied, at + 1) != std::string::npos) return WriteProbeResult(result);
  WriteAdded(std::string_view(text).substr(0, at));
  Write(copied);
  WriteAdded(std::string_view(text).substr(at + copied.size()));
}

void Engine::CheckLookahead(int token, int line, const std::string& statementText) {
  if (token != TOKEN_END) return;
  diagnostics.ReportMessage(SEVERITY_ERROR, 1014, file.inputPath, line, "ERROR in '" + statementText + "' statement");
  throw LookaheadEnded();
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

bool Engine::WantsOperand(int token, const std::string& text, bool conditionalColon) const {
  switch (token) {
    case '=':
    case '(':
    case ',':
    case '?':
    case '[':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '&':
    case '|':
    case '^':
    case '!':
    case '~':
    case '<':
    case '>':  // also the arrow of a lambda or of a case label
    case TOKEN_RETURN:
    case TOKEN_THROW:
      return true;
    case ':':
      return conditionalColon;
    case ')':
      // (Object) switch (k) { ... }   The heads of if, while, for and switch
      // are read whole by their handlers, and those of catch and synchronized
      // are followed by a block: in Java a switch after a ')' that reaches
      // here is the operand of a cast, wherever the cast stands
      // ({ (Object) switch ... }  in an array initializer, after assert's ':').
      return language == LANGUAGE_JAVA;
    case TOKEN_IDENTIFIER:
      return language == LANGUAGE_JAVA && text == "yield";
    case TOKEN_CASE:
    case TOKEN_DEFAULT:
      // The label of a switch expression's rule, whose body is a value.
      return language == LANGUAGE_JAVA && !state.switchStack.empty() && state.switchStack.back().expression &&
             state.switchStack.back().ruleEnd == ';';
    default:
      return false;
  }
}

void Engine::EmitPendingCaseDecision(int token, std::string_view text) {
  bool acts;
  if (token == TOKEN_BLANK) {
    acts = !text.empty() && text[0] == '#';  // a directive lead
  } else {
    acts = token != TOKEN_CASE && token != TOKEN_DEFAULT && token != '}' && token != TOKEN_ALIAS_CASE;
  }
  if (!acts || state.switchStack.empty() || !state.switchStack.back().casePending) return;

  SwitchRecord& top = state.switchStack.back();
  const bool directive = token == TOKEN_BLANK || (token >= TOKEN_PP_IF && token <= TOKEN_PP_ENDIF);
  if (directive && top.labelsSpanDirectives) return;
  if (token == TOKEN_BLANK && CaseLabelsGoOnPastDirectives(top)) {
    top.labelsSpanDirectives = true;
    return;
  }
  top.labelsSpanDirectives = false;
  top.casePending = false;
  ++state.ddpCounter;
  WriteProbeResult(probes.DecisionPath(top.caseLine, "Case", state.ddpCounter, top.caseCondition,
                                       CaseGroupIndentation(scan.lineIndent), top.braceDepth));
  state.lines.CaseGroup(state.ddpCounter);
  top.caseCondition.clear();
  WriteAdded("\n" + scan.lineIndent);
  EmitPseudocodeRaw("!*SD*");
}

std::string Engine::Qualifier() const { return Join(state.scopeNames, "::"); }

void Engine::ReportNotMatched(const std::string& keyword, int line) {
  diagnostics.ReportMessage(SEVERITY_WARNING, 1026, file.inputPath, line,
                            "'" + keyword + "' statement not matched.");
}

}  // namespace vrinst
