// Function heads and bodies: FunctionBeginning at the body's '{', a block
// with FunctionReturn around every return, FunctionEnd after the closing '}'.
// Java static initializer blocks count as functions named "static".
#include <string>

#include "engine/engine.h"
#include "base/text_utils.h"

namespace vrinst {

namespace {

bool EndsWith(const std::string& text, std::string_view tail) { return text.ends_with(tail); }

bool StartsWith(const std::string& text, std::string_view head) { return text.starts_with(head); }

bool IsNameStart(char c) {
  return c == '~' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// else ...   |   new Type ( ... )  (Java)   |   name ( parameters ) tail {
void Engine::HandleIdentifierGroup(int token) {
  if (language == LANGUAGE_JAVA && run.echoText == "new") return HandleJavaNew();
  if (token == TOKEN_ELSE) {
    HandleElse();
  }
  return HandleFunctionHead(token);
}

// qualified::name ( parameters ) tail {
// qualified::name ( parameters ) tail ;      written as read
void Engine::HandleFunctionHead(int token) {
  scan.captureMode = true;
  // C++20 "requires" opens a requires-clause or a requires-expression,
  // never a function:  requires (!same_as<T, U>) class C {
  bool requiresClause = language == LANGUAGE_CPP && run.echoText == "requires";
  if (state.inFunction || run.echoText.empty() || !IsNameStart(run.echoText[0]) || requiresClause) {
    Write(run.tokenText);
    scan.captureMode = false;
    return;
  }

  bool isOperator = EndsWith(run.echoText, "operator");
  bool nameComplete = !(EndsWith(run.echoText, "::") || token == '~');
  int next = ReadQualifiedName(run.pendingText, run.tokenText, isOperator, nameComplete);
  CheckLookahead(next, run.tokenLine, run.echoText);
  if (next != '(') {
    // Not a head: only the first token is kept, the rest is read again.
    Write(run.echoText);
    run.pendingText += run.tokenText;
    GiveBackPending();
    return;
  }

  run.innerText.clear();
  next = ReadParameterList(run.innerText);
  CheckLookahead(next, run.tokenLine, run.echoText);
  if (next == '*' || next == '&') {
    // Handler (*fp)(int);  the parentheses hold a declarator.
    Write(run.echoText);
    run.pendingText += run.tokenText;
    run.pendingText += run.innerText;
    GiveBackPending();
    return;
  }
  // From here on the name and the parameters are written as read, never read
  // again: conditional lines among them count now, before those of the tail.
  TrackCapturedDirectives();

  std::string headTail;
  std::string braceText;
  next = ReadFunctionHeadTail(headTail, braceText);
  CheckLookahead(next, run.tokenLine, run.echoText);

  std::string head = run.echoText + run.pendingText + "(" + run.innerText + ")" + headTail;
  if (next == '}') {
    // MACRO(x) }  the brace closes an enclosing scope, so it goes back to the
    // main loop for the closing-brace action.
    Write(head);
    reader.RollBack(braceText);
    ++scan.braceDepth;
    scan.captureMode = false;
    return;
  }
  head += braceText;
  if (next != '{') {
    // A declaration, a prototype or a call; its last token is consumed here.
    // A ';' so consumed may still end a return statement outside any
    // function (a clause of a conditional block left the body's function):
    //   #else   { return f(x); }
    Write(head);
    if (next == ';' && SemicolonClosesReturn()) CloseReturnBlock();
    scan.captureMode = false;
    return;
  }

  int bodyLine = scan.lineNumber;
  Write(head);
  if (language == LANGUAGE_JAVA) {
    std::string ctorCall;
    if (reader.ReadConstructorCall(ctorCall)) Write(ctorCall);
  }
  Write("\n");
  state.inFunction = true;
  state.functionDepth = scan.braceDepth - 1;

  // Trimmed again once the comments are gone: "f /* c */ (" names f, not "f ".
  std::string name =
      RemoveNewlines(Trim(StripComments(Trim(run.echoText + run.pendingText, "\n\t ")), "\n\t "));
  ProbeResult result = probes.FunctionBeginning(name, bodyLine, Qualifier(), scan.lineIndent);
  Write(scan.lineIndent + "/* function begin */\n" + ProbeText(result) + "\n");
  scan.captureMode = false;
}

// The rest of a name whose first token is run.echoText: blanks, '::' pieces,
// template arguments, an operator symbol.  Odd parity: a name was read last
// and a separator is expected.
int Engine::ReadQualifiedName(std::string& out, std::string& tokenBuffer, bool isOperator, bool nameComplete) {
  out.clear();
  tokenBuffer.clear();
  if (isOperator) return ReadOperatorSymbol(out, tokenBuffer);

  int parity = nameComplete ? 1 : 0;
  for (;;) {
    int token = reader.NextToken(tokenBuffer);
    if (token != TOKEN_BLANK && token != TOKEN_IDENTIFIER && token != TOKEN_OPERATOR && token != ':' &&
        token != '<') {
      return token;
    }
    if (token == TOKEN_BLANK) {
      out += tokenBuffer;
      continue;
    }
    if (token == '<') {
      out += "<";
      std::string arguments;
      std::string closeText;
      int close = ReadTemplateArguments(arguments, closeText);
      out += arguments;
      if (close == TOKEN_END) {
        // x < y  with no '>' up to the end of input: a comparison, not a
        // template name.  The caller gives everything back.
        tokenBuffer.clear();
        return '<';
      }
      out += ">";
      continue;
    }

    ++parity;
    if (parity % 2 == 1) {
      out += tokenBuffer;
      if (token == TOKEN_IDENTIFIER && !EndsWith(tokenBuffer, "operator")) continue;
      std::string symbol;
      int result = ReadOperatorSymbol(symbol, tokenBuffer);
      out += symbol;
      return result;
    }

    if (tokenBuffer == "::") {
      out += tokenBuffer;
      continue;
    }
    if (token != ':' && StartsWith(tokenBuffer, "::")) {
      out += tokenBuffer;
      if (!EndsWith(tokenBuffer, "::")) ++parity;
      if (EndsWith(tokenBuffer, "operator")) {
        std::string symbol;
        int result = ReadOperatorSymbol(symbol, tokenBuffer);
        out += symbol;
        return result;
      }
      continue;
    }
    if (token == ':') {
      out += tokenBuffer;
      token = reader.NextToken(tokenBuffer);
      if (token != ':') return token;
      out += tokenBuffer;
      continue;
    }
    return token;  // a name where a separator was expected
  }
}

// operator symbol: everything up to the parameter list's '('; the first '('
// belongs to the symbol (operator()).
int Engine::ReadOperatorSymbol(std::string& out, std::string& tokenBuffer) {
  out.clear();
  bool firstParen = true;
  for (;;) {
    int token = reader.NextToken(tokenBuffer);
    if (token == TOKEN_END || token == ';') return token;
    if (token == '(') {
      if (!firstParen) return token;
      firstParen = false;
    } else if (token != TOKEN_BLANK) {
      firstParen = false;
    }
    out += tokenBuffer;
  }
}

// ) tail {     what stands between the parameter list and the body: old-style
// C parameter declarations, an initializer list, const, throw(...), throws.
int Engine::ReadFunctionHeadTail(std::string& out, std::string& tokenBuffer) {
  out.clear();
  // Conditional-compilation lines here must reach the block logic, so the
  // tail is read outside capture mode.  Other directive lines are then echoed
  // by the scanner; EchoDirective keeps them in the tail instead, so that
  // they come out once, in their place.
  bool savedCapture = scan.captureMode;
  std::string* savedTail = run.headTailText;
  scan.captureMode = false;
  run.headTailText = &out;
  std::string_view stopSet = language == LANGUAGE_C ? "}" : ";}";
  bool first = true;
  // C++20:  void f(T t) requires requires { t.g(); } { ... }  The braces
  // after "requires", or after "requires ( parameters )", hold a
  // requires-expression, not the body.
  bool afterRequires = false;
  int token;
  for (;;) {
    token = reader.NextToken(tokenBuffer);
    if (token == TOKEN_END) break;
    if (afterRequires && (token == '{' || token == '(')) {
      out += tokenBuffer;
      token = ReadBalanced(token, out);
      if (token == TOKEN_END) break;
      afterRequires = token == ')';
      continue;
    }
    if (token == '{') break;
    if (token > 0 && token < 128 && stopSet.find(static_cast<char>(token)) != std::string_view::npos) break;
    if (first && token != TOKEN_BLANK) {
      if (token == ';' || token == ',' || token == '=') break;
      first = false;
    }
    if (token != TOKEN_BLANK) afterRequires = language == LANGUAGE_CPP && tokenBuffer == "requires";
    if (token != TOKEN_DIRECTIVE) out += tokenBuffer;
  }
  run.headTailText = savedTail;
  scan.captureMode = savedCapture;
  return token;
}

// static {        (Java static initializer)
void Engine::HandleStatic() {
  scan.captureMode = true;
  if (state.inFunction || language != LANGUAGE_JAVA) {
    Write(run.tokenText);
    scan.captureMode = false;
    return;
  }
  int next = ReadPendingToken();
  if (next != '{') {
    Write(run.echoText);
    GiveBackPending();
    return;
  }

  int bodyLine = scan.lineNumber;
  Write(run.echoText + run.pendingText);
  state.inFunction = true;
  state.functionDepth = scan.braceDepth - 1;
  std::string name = RemoveNewlines(Trim(run.echoText, "\n\t "));
  ProbeResult result = probes.FunctionBeginning(name, bodyLine, Qualifier(), scan.lineIndent);
  Write(scan.lineIndent + "/* function begin */\n" + ProbeText(result) + "\n");
  scan.captureMode = false;
}

// return ... ;     becomes  {\n<indent>FunctionReturn\n<indent>return ... ;\n<indent>}
// The ';' at the same depths closes the block (semicolon action).
void Engine::HandleReturn() {
  run.returnBlockStack.push_back(ReturnBlock{scan.braceDepth, scan.parenDepth, run.tokenIndent});
  EmitPseudocodeLine(":RETU", run.tokenLine);
  Write("{\n" + run.tokenIndent);
  WriteProbeResult(probes.FunctionReturn());
  Write("\n" + run.tokenIndent + run.echoText);
}

// }  closing a function body (already written)
void Engine::EndFunction() {
  EmitPseudocodeLine(":FIN", run.tokenLine);
  state.inFunction = false;
  Write("/* function end */\n" + run.tokenIndent);
  WriteProbeResult(probes.FunctionEnd());
  Write("\n" + run.tokenIndent);
  state.functionDepth = -1;
  state.ddpCounter = 1;
}

}  // namespace vrinst
