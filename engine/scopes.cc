// Named scopes and the file's outer structure: namespace, class, struct and
// union heads, Java anonymous classes, C++ template parameter lists and the
// Java package statement.  Class and struct bodies are announced with
// ClassBeginning and ClassEnd; every scope adds its name to `scopeNames`,
// which qualifies the functions and classes defined inside it.
#include "engine/engine.h"

namespace vrinst {

// namespace N {      class A<T> : public B {      struct {      union U u;
// class A extends B implements C {   (Java)
void Engine::HandleScopeHead(int keyword) {
  scan.captureMode = true;
  std::string name;

  int token = ReadPendingToken();

  if (token != '{') {
    // The scanner delivers a qualified name such as A::B as one token.
    name = run.tokenText;
    std::string whiteSpace;
    token = SkipHeadWhiteSpace(whiteSpace, run.tokenText);
    CheckLookahead(token, run.tokenLine, run.echoText);

    if (token == '<') {
      // A specialization head: the arguments belong to the name.
      run.pendingText += whiteSpace + run.tokenText;
      std::string args;
      token = ReadTemplateArguments(args, run.tokenText);
      CheckLookahead(token, run.tokenLine, run.echoText);
      name += "<" + args + ">";
      run.pendingText += args + ">";
      whiteSpace.clear();
      token = SkipHeadWhiteSpace(whiteSpace, run.tokenText);
      CheckLookahead(token, run.tokenLine, run.echoText);
    }
    run.pendingText += whiteSpace + run.tokenText;

    bool baseList = token == ':' ||
                    (language == LANGUAGE_JAVA && (run.tokenText == "extends" || run.tokenText == "implements"));
    if (baseList) {
      // Everything up to the body belongs to the head.
      std::string text;
      do {
        token = SkipHeadWhiteSpace(run.pendingText, text);
        CheckLookahead(token, run.tokenLine, run.echoText);
        run.pendingText += text;
      } while (token != '{');
    }
  }

  // The token that ended the head is written with it and not dispatched.
  Write(run.echoText + run.pendingText);

  if (token == '{') {
    if (keyword == TOKEN_CLASS || keyword == TOKEN_STRUCT) {
      std::string qualifier = Qualifier();
      Write("\n" + run.tokenIndent);
      WriteProbeResult(probes.ClassBeginning(name.empty() ? std::string("_unnamed_") : name, scan.lineNumber,
                                             qualifier));
    }
    state.scopeNames.push_back(name);
    run.scopeStack.push_back(ScopeRecord{scan.braceDepth - 1, keyword, state.functionDepth, state.ddpCounter});
    // A local class numbers its methods on its own; a namespace inside a
    // function body cannot hold functions of its own, so it keeps the count.
    if (state.functionDepth != -1 && keyword != TOKEN_NAMESPACE) state.ddpCounter = 1;
    state.inFunction = false;
    state.functionDepth = -1;
  }

  scan.captureMode = false;
}

// Blanks, comments and directive lines between the parts of a scope head,
//   struct S
//   #if X
//     : Base
//   #endif
//   {
// into `text`; returns the next other token.  A head is written as read and
// never read again, so its conditional lines are tracked as they are read
// (outside capture mode), and other directive lines are put into `text` in
// their place instead of being written at once.
int Engine::SkipHeadWhiteSpace(std::string& text, std::string& tokenText) {
  bool savedCapture = scan.captureMode;
  std::string* savedTail = run.headTailText;
  scan.captureMode = false;
  run.headTailText = &text;
  int token;
  for (;;) {
    token = reader.NextToken(tokenText);
    if (token == TOKEN_DIRECTIVE) continue;  // already put into `text`
    if (token != TOKEN_BLANK && (token < TOKEN_PP_IF || token > TOKEN_PP_ENDIF)) break;
    text += tokenText;
  }
  run.headTailText = savedTail;
  scan.captureMode = savedCapture;
  return token;
}

// }    closing a scope: runs before the brace is written
void Engine::EndScope() {
  if (run.scopeStack.empty() || run.scopeStack.back().braceDepth != scan.braceDepth) return;
  const ScopeRecord record = run.scopeStack.back();

  if (record.kind == TOKEN_CLASS || record.kind == TOKEN_STRUCT) {
    WriteProbeResult(probes.ClassEnd());
    Write("\n" + run.tokenIndent);
  }
  // Resume the function the scope suspended, if any.
  state.functionDepth = record.savedFunctionDepth;
  state.inFunction = state.functionDepth != -1;
  if (state.inFunction) state.ddpCounter = record.savedDdpCounter;

  run.scopeStack.pop_back();
  if (!state.scopeNames.empty()) state.scopeNames.pop_back();
}

// new Type ( arguments ) {      (Java: an anonymous class body follows)
void Engine::HandleJavaNew() {
  std::string typeName;
  run.innerText.clear();
  int token = ReadJavaAllocation(typeName, run.innerText);
  CheckLookahead(token, run.tokenLine, run.echoText);

  if (token == '{') {
    state.scopeNames.push_back("anonymous_" + typeName);
    // The '{' has not been read yet: the current depth is the one outside it.
    run.scopeStack.push_back(ScopeRecord{scan.braceDepth, TOKEN_IDENTIFIER, state.functionDepth, state.ddpCounter});
    if (state.functionDepth != -1) state.ddpCounter = 1;
    state.inFunction = false;
    state.functionDepth = -1;
  }

  // Only the type name and the arguments are consumed; what the peek saw is
  // read again by the main loop.
  run.pendingText = run.echoText + run.innerText;
  Write(run.pendingText);
}

// (after new)  Type.Name ( arguments )  then a peek for '{'
int Engine::ReadJavaAllocation(std::string& typeName, std::string& text) {
  scan.captureMode = true;
  std::string tokenText;
  int token;

  // Type name: identifiers, type words and dots, with blanks between them.
  for (;;) {
    ScanSnapshot before = scanner.TakeSnapshot();
    token = reader.NextToken(tokenText);
    if (token == TOKEN_END) {
      scan.captureMode = false;
      return token;
    }
    if (token == TOKEN_BLANK) {
      text += tokenText;
      continue;
    }
    if (token == TOKEN_IDENTIFIER || token == TOKEN_TYPE_WORD || token == '.') {
      text += tokenText;
      typeName += tokenText;
      continue;
    }
    reader.RollBack(tokenText);
    scanner.RestoreSnapshot(before);
    break;
  }

  // Arguments: a parenthesized list is read whole; any other first token
  // ('[', '<', ...) is read alone.  A stray ')' also ends the read, so that a
  // broken expression never runs the reader to the end of the file.
  int parentheses = 0;
  for (;;) {
    token = reader.NextToken(tokenText);
    if (token == TOKEN_END) {
      scan.captureMode = false;
      return token;
    }
    text += tokenText;
    if (token == TOKEN_BLANK) continue;
    if (token == '(') {
      ++parentheses;
    } else if (token == ')') {
      --parentheses;
    }
    if (parentheses <= 0) break;
  }

  // Peek: does a class body follow?  Everything read here is given back.
  ScanSnapshot before = scanner.TakeSnapshot();
  std::string peeked;
  for (;;) {
    token = reader.NextToken(tokenText);
    if (token == TOKEN_END) break;
    peeked += tokenText;
    if (token == ';' || token == ',' || token == '{' || token == ')' || token == '[' || token == ']') break;
  }
  if (token != TOKEN_END) {
    reader.RollBack(peeked);
    scanner.RestoreSnapshot(before);
  }
  scan.captureMode = false;
  return token;
}

// template < parameters >
void Engine::HandleTemplate() {
  // No capture mode here: conditional-compilation lines inside the list are
  // tracked as they are scanned.  Other directive lines would then be echoed
  // by the scanner as well as collected with the list; the echoed copies are
  // dropped, so that each line comes out once, in its place.
  std::string echoed;
  std::string* savedTail = run.headTailText;
  run.headTailText = &echoed;
  ReadTemplateList();
  run.headTailText = savedTail;
}

void Engine::ReadTemplateList() {
  int token = reader.SkipWhiteSpace(run.pendingText, run.tokenText);
  CheckLookahead(token, run.tokenLine, run.echoText);

  if (token == '<') {
    // Consumed whole, so that a class or typename inside never opens a scope.
    std::string args;
    std::string closeText;
    token = ReadTemplateArguments(args, closeText);
    CheckLookahead(token, run.tokenLine, run.echoText);
    Write(run.echoText + run.pendingText + run.tokenText + args + closeText);
    return;
  }

  Write(run.echoText + run.pendingText);
  reader.RollBack(run.tokenText);
  // The blanks have been written, so the line count keeps their lines.
  scan.braceDepth = run.tokenBraceDepth;
  scan.parenDepth = run.tokenParenDepth;
}

// package a.b;      (Java; copied through the first line feed that stands alone)
void Engine::HandlePackage() {
  std::string text;
  for (;;) {
    std::string chunk;
    std::string whiteSpace;
    int token = reader.ReadUntilToken(chunk, TOKEN_BLANK, whiteSpace);
    if (token == TOKEN_BLANK && whiteSpace == "\n") {
      text += chunk;
      Write(run.echoText + text + whiteSpace);
      return;
    }
    CheckLookahead(token, run.tokenLine, run.echoText);
    text += chunk + whiteSpace;
  }
}

}  // namespace vrinst
