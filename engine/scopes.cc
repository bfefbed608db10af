// Named scopes and the file's outer structure: namespace, class, struct and
// union heads, Java anonymous classes, C++ template parameter lists and the
// Java package statement.  Class and struct bodies are announced with
// ClassBeginning and ClassEnd; every scope adds its name to `scopeNames`,
// which qualifies the functions and classes defined inside it.
#include "engine/engine.h"

namespace vrinst {

// namespace N {      class A<T> : public B {      struct {      union U u;
// class A extends B implements C {   (Java)
void Engine::HandleScopeHead(const DispatchedToken& token) {
  const int keyword = token.code;
  // The head is written as read, whatever follows.
  Lookahead head(*this, token);
  head.Keep();
  std::string name;

  std::string tokenText;
  int code = head.ReadToken(tokenText);
  code = SkipHeadAttributes(head, code, tokenText);

  if (code != '{') {
    // The scanner delivers a qualified name such as A::B as one token.
    name = tokenText;
    std::string whiteSpace;
    code = SkipHeadWhiteSpace(whiteSpace, tokenText);
    head.Check(code);
    if (IsAttributeWord(tokenText)) {
      head.text += whiteSpace;
      whiteSpace.clear();
      head.text += tokenText;
      code = SkipHeadAttributes(head, code, tokenText);
      head.text.resize(head.text.size() - tokenText.size());
    }

    if (code == '<') {
      // A specialization head: the arguments belong to the name.  Java's
      // are the type's parameters, which its methods are not named by
      // (Box::f for class Box<T>).
      head.text += whiteSpace + tokenText;
      std::string args;
      whiteSpace.clear();
      if (ReadTemplateList(token, args, tokenText) == '>') {
        if (language != LANGUAGE_JAVA) name += "<" + args + ">";
        head.text += args + ">";
        code = SkipHeadWhiteSpace(whiteSpace, tokenText);
      } else {
        // No reading closes the list: the head ends where it stops.
        code = ReadTemplateArguments(whiteSpace, tokenText);
      }
      head.Check(code);
    }
    if (code == '(' && language == LANGUAGE_JAVA && token.text == "record") {
      // A record's components belong to the head.
      std::string components;
      code = ReadParameterList(components);
      head.Check(code);
      head.text += whiteSpace + tokenText + components + ")";
      whiteSpace.clear();
      code = SkipHeadWhiteSpace(whiteSpace, tokenText);
      head.Check(code);
    }
    if (language == LANGUAGE_CPP && tokenText == "final" && FinalEndsName()) {
      // class C final : B {   class C final {
      head.text += whiteSpace + tokenText;
      whiteSpace.clear();
      code = SkipHeadWhiteSpace(whiteSpace, tokenText);
      head.Check(code);
    }
    head.text += whiteSpace + tokenText;

    bool baseList =
        code == ':' || (language == LANGUAGE_JAVA && (tokenText == "extends" || tokenText == "implements"));
    if (baseList) {
      // Everything up to the body belongs to the head, but a ';' outside
      // parentheses ends a head that has no body:  enum class E : int;
      std::string text;
      do {
        code = SkipHeadWhiteSpace(head.text, text);
        head.Check(code);
        head.text += text;
      } while (code != '{' && !(code == ';' && scan.parenDepth == token.parenDepth));
    }
  }

  // The token that ended the head is written with it and not dispatched.
  Write(token.text + head.text);

  if (code == '{') {
    if (keyword == TOKEN_CLASS || keyword == TOKEN_STRUCT) {
      std::string qualifier = Qualifier();
      WriteAdded("\n" + token.indent);
      WriteProbeResult(probes.ClassBeginning(name.empty() ? std::string("_unnamed_") : name, scan.lineNumber,
                                             qualifier));
    }
    // Java: a later local class of the same name in the same scope (in
    // another method) gets its number, as anonymous classes do.
    state.scopeNames.push_back(language == LANGUAGE_JAVA && state.functionDepth != -1 ? NumberedScopeName(name)
                                                                                       : name);
    state.scopeStack.push_back(ScopeRecord{scan.braceDepth - 1, keyword, state.functionDepth, state.ddpCounter});
    // A local class numbers its methods on its own; a namespace inside a
    // function body cannot hold functions of its own, so it keeps the count.
    if (state.functionDepth != -1 && keyword != TOKEN_NAMESPACE) state.ddpCounter = 1;
    state.inFunction = false;
    state.functionDepth = -1;
  }
}

bool Engine::IsAttributeWord(const std::string& text) const {
  return language != LANGUAGE_JAVA &&
         (text == "__attribute__" || text == "__attribute" || text == "__declspec" || text == "alignas");
}

// struct __attribute__((aligned(8))) {    namespace v1 __attribute__((abi_tag("v1"))) {
// struct [[nodiscard]] S {
// While `tokenText` (the last token read, already in the head's text) is an
// attribute word, its parenthesised operand goes to the head as read, and so
// does an attribute list in double brackets; returns the first other token,
// its text added to the head.
int Engine::SkipHeadAttributes(Lookahead& head, int code, std::string& tokenText) {
  for (;;) {
    if (code == '[' && language != LANGUAGE_JAVA) {
      // Right after the keyword a bracket can only open [[ attributes ]].
      std::string operand;
      code = ReadBalanced('[', operand, true);
      head.Check(code);
      head.text += operand;
    } else if (IsAttributeWord(tokenText)) {
      code = head.ReadToken(tokenText);
      if (code != '(') break;
      std::string operand;
      code = ReadBalanced('(', operand, true);
      head.Check(code);
      head.text += operand;
    } else {
      break;
    }
    code = head.ReadToken(tokenText);
  }
  return code;
}

// class C final      whether the "final" after a class's name is the
// specifier, followed by the base list or the body, and not a variable's
// name (struct S final;).  Nothing is consumed.
bool Engine::FinalEndsName() {
  Lookahead peek(*this);
  std::string tokenText;
  int code = reader.SkipWhiteSpace(peek.text, tokenText);
  peek.text += tokenText;
  return code == ':' || code == '{';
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
  Lookahead blanks(*this, text);
  blanks.Keep();
  int code;
  for (;;) {
    code = reader.NextToken(tokenText);
    if (code == TOKEN_DIRECTIVE) continue;  // already put into `text`
    if (code != TOKEN_BLANK && (code < TOKEN_PP_IF || code > TOKEN_PP_ENDIF)) break;
    text += tokenText;
  }
  return code;
}

// }    closing a scope: runs before the brace is written
void Engine::EndScope(const DispatchedToken& token) {
  if (state.scopeStack.empty() || state.scopeStack.back().braceDepth != scan.braceDepth) return;
  const ScopeRecord record = state.scopeStack.back();

  if (record.kind == TOKEN_CLASS || record.kind == TOKEN_STRUCT) {
    WriteProbeResult(probes.ClassEnd());
    WriteAdded("\n" + token.indent);
  }
  // Resume the function the scope suspended, if any.
  state.functionDepth = record.savedFunctionDepth;
  state.inFunction = state.functionDepth != -1;
  if (state.inFunction) state.ddpCounter = record.savedDdpCounter;

  state.scopeStack.pop_back();
  if (!state.scopeNames.empty()) state.scopeNames.pop_back();
}

// new Type ( arguments ) {      (Java: an anonymous class body follows)
// new Type<Arguments> ( arguments ) {
void Engine::HandleJavaNew(const DispatchedToken& token) {
  std::string typeName;
  std::string allocation;
  int code = ReadJavaAllocation(token, typeName, allocation);
  CheckLookahead(code, token.line, token.text);

  // The '{' has not been read yet: the current depth is the one outside it.
  if (code == '{') OpenJavaTypeScope(NumberedScopeName("anonymous_" + typeName), scan.braceDepth);

  // Only the type name and the arguments are consumed; what the peek saw is
  // read again by the main loop.
  Write(token.text + allocation);
}

// enum Name implements A, B {      (Java) written whole; the constants that
// open the body are noted.  False, with everything given back, for anything
// else.
bool Engine::HandleJavaEnumHead(const DispatchedToken& token) {
  Lookahead head(*this, token);
  std::string tokenText;
  std::string blanks;
  int code = reader.SkipWhiteSpace(blanks, tokenText);
  head.text += blanks + tokenText;
  if (code != TOKEN_IDENTIFIER) return false;
  const std::string name = tokenText;
  do {
    blanks.clear();
    code = reader.SkipWhiteSpace(blanks, tokenText);
    head.text += blanks + tokenText;
  } while (code != '{' && code != ';' && code != '(' && code != ')' && code != '}' && code != '=' &&
           code != TOKEN_END);
  if (code != '{') return false;
  head.Keep();
  head.TrackDirectives();
  Write(token.text + head.text);
  state.javaEnumStack.push_back(JavaEnumRecord{scan.braceDepth - 1, name, true});
  OpenJavaTypeScope(state.functionDepth != -1 ? NumberedScopeName(name) : name, scan.braceDepth - 1);
  return true;
}

// The body of an enum, an interface, an anonymous class or an enum
// constant, whose '{' stands at `braceDepth`: a scope that names the
// methods inside but calls no ClassBeginning, since nothing may stand
// before an enum's constants or among an interface's members but them.
// A scope opened in a function suspends it.
void Engine::OpenJavaTypeScope(const std::string& name, int braceDepth) {
  state.scopeNames.push_back(name);
  state.scopeStack.push_back(ScopeRecord{braceDepth, TOKEN_IDENTIFIER, state.functionDepth, state.ddpCounter});
  if (state.functionDepth != -1) state.ddpCounter = 1;
  state.inFunction = false;
  state.functionDepth = -1;
}

// `name`, or for a later class of that name in the same scope (an
// anonymous class of the same type, a local class of the same name in
// another method) `name` and its number after a '#', so that no two of
// them name their methods alike.
std::string Engine::NumberedScopeName(const std::string& name) {
  int count = ++state.classesNamed[Qualifier() + "::" + name];
  return count > 1 ? name + "#" + std::to_string(count) : name;
}

// Whether a head at `braceDepth` stands among the constants of an enum body.
bool Engine::InJavaEnumConstants(int braceDepth) const {
  return !state.javaEnumStack.empty() && state.javaEnumStack.back().constants &&
         state.javaEnumStack.back().braceDepth == braceDepth - 1;
}

// record Name (   record Name <   interface Name      (Java) the head of a
// record (`record` true) or an interface, not a function's; everything
// read is given back.
bool Engine::IsJavaTypeHead(const DispatchedToken& token, bool record) {
  Lookahead peek(*this, token);
  std::string blanks;
  std::string tokenText;
  int code = reader.SkipWhiteSpace(blanks, tokenText);
  peek.text += blanks + tokenText;
  if (code != TOKEN_IDENTIFIER) return false;
  if (!record) return true;
  blanks.clear();
  code = reader.SkipWhiteSpace(blanks, tokenText);
  peek.text += blanks + tokenText;
  return code == '(' || code == '<';
}

// @Name   @a.b.Name ( arguments )      (Java) an annotation is never a head:
// it is written whole, and what follows is read as if it were not there.
void Engine::HandleJavaAnnotation(const DispatchedToken& token) {
  {
    // @interface Name {   an annotation type's head, an interface's
    Lookahead peek(*this, token);
    std::string tokenText;
    if (peek.ReadToken(tokenText) == TOKEN_IDENTIFIER && tokenText == "interface" && IsJavaTypeHead(token)) {
      peek.Keep();
      DispatchedToken head = token;
      head.code = TOKEN_IDENTIFIER;
      head.text += peek.text;
      peek.TrackDirectives();
      return HandleScopeHead(head);
    }
  }
  Lookahead annotation(*this, token);
  annotation.Keep();
  // A name, then '.' and a name again, or the arguments.  Whatever else
  // comes next (@interface A: the A) goes back to the main loop.
  bool nameExpected = true;
  for (;;) {
    Lookahead peek(*this, token);
    std::string tokenText;
    int code = peek.ReadToken(tokenText);
    if (nameExpected ? code != TOKEN_IDENTIFIER : code != '.' && code != '(') break;
    peek.Keep();
    annotation.text += peek.text;
    if (code == '(') {
      std::string arguments;
      code = ReadParameterList(arguments);
      annotation.Check(code);
      annotation.text += arguments + (code == ')' ? ")" : "");
      break;
    }
    nameExpected = !nameExpected;
  }
  annotation.TrackDirectives();
  Write(token.text + annotation.text);
}

// (after new)  Type.Name<Arguments> ( arguments )  then a peek for '{'
int Engine::ReadJavaAllocation(const DispatchedToken& token, std::string& typeName, std::string& text) {
  Lookahead allocation(*this, token);
  allocation.Keep();
  std::string tokenText;
  int code;

  // Type name: identifiers, type words and dots, with blanks between them.
  for (;;) {
    Lookahead next(*this, token);
    code = reader.NextToken(next.text);
    if (code == TOKEN_END) {
      next.Keep();
      return code;
    }
    if (code != TOKEN_BLANK && code != TOKEN_IDENTIFIER && code != TOKEN_TYPE_WORD && code != '.') break;
    next.Keep();
    text += next.text;
    if (code != TOKEN_BLANK) typeName += next.text;
  }

  // Type arguments, which belong to the type but not to its name:
  // new Supplier<String>() {   new Supplier<>() {   new Map.Entry<K, List<V>>()
  // A '<' that no '>' closes before a ';', a brace or a parenthesis is left
  // to the arguments' read.
  {
    Lookahead typeArguments(*this, token);
    code = reader.SkipWhiteSpace(typeArguments.text, tokenText);
    typeArguments.text += tokenText;
    for (int nesting = code == '<' ? 1 : 0; nesting > 0;) {
      code = reader.NextToken(tokenText);
      typeArguments.text += tokenText;
      if (code == '<') {
        ++nesting;
      } else if (code == '>') {
        --nesting;
      } else if (code == TOKEN_END || code == ';' || code == '{' || code == '}' || code == '(' || code == ')') {
        break;
      }
      if (nesting == 0) {
        typeArguments.Keep();
        text += typeArguments.text;
      }
    }
  }

  // Arguments: a parenthesized list is read whole; any other first token
  // ('[', '<', ...) is read alone.  A stray ')' also ends the read, so that a
  // broken expression never runs the reader to the end of the file.
  int parentheses = 0;
  for (;;) {
    code = reader.NextToken(tokenText);
    if (code == TOKEN_END) return code;
    text += tokenText;
    if (code == TOKEN_BLANK) continue;
    if (code == '(') {
      ++parentheses;
    } else if (code == ')') {
      --parentheses;
    }
    if (parentheses <= 0) break;
  }

  // Peek: does a class body follow?  Everything read here is given back.
  Lookahead peek(*this, token);
  for (;;) {
    code = reader.NextToken(tokenText);
    if (code == TOKEN_END) {
      peek.Keep();
      break;
    }
    peek.text += tokenText;
    if (code == ';' || code == ',' || code == '{' || code == ')' || code == '[' || code == ']') break;
  }
  return code;
}

// template < parameters >
void Engine::HandleTemplate(const DispatchedToken& token) {
  // No capture mode before the '<': conditional-compilation lines there are
  // tracked as they are scanned.  Other directive lines would then be echoed
  // by the scanner as well as collected with the blanks; the echoed copies
  // are dropped, so that each line comes out once, in its place.  The list
  // itself is a look-ahead whose conditional lines count once it is kept.
  std::string echoed;
  Lookahead list(*this, echoed);
  std::string blanks;
  int code = reader.SkipWhiteSpace(blanks, list.text);
  CheckLookahead(code, token.line, token.text);

  if (code == '<') {
    // Consumed whole, so that a class or typename inside never opens a scope.
    // A list that no reading closes before a ';' or a '{' is no list: the
    // '<' is copied as an operator and what follows it is read again.
    list.Keep();
    std::string args;
    std::string closeText;
    if (ReadTemplateList(token, args, closeText) != '>') closeText.clear();
    Write(token.text + blanks + list.text + args + closeText);
    return;
  }

  // The blanks are written, so the line count keeps their lines; the token
  // after them goes back.
  Write(token.text + blanks);
  list.KeepLineCount();
}

// package a.b;      (Java; copied through the first line feed that stands
// alone, or through the line comment after the ';', so that a directive line
// that follows is left to the scanner)
void Engine::HandlePackage(const DispatchedToken& token) {
  std::string text;
  bool statementEnded = false;
  for (;;) {
    std::string chunk;
    std::string whiteSpace;
    int code = reader.ReadUntilToken(chunk, TOKEN_BLANK, whiteSpace);
    if (chunk.find(';') != std::string::npos) statementEnded = true;
    // (A lone carriage return ends a Java line as a line feed does.)
    bool lineEnd = whiteSpace == "\n" || whiteSpace == "\r";
    if (code == TOKEN_BLANK &&
        (lineEnd || (statementEnded && (whiteSpace.ends_with('\n') || whiteSpace.ends_with('\r'))))) {
      text += chunk;
      Write(token.text + text + whiteSpace);
      return;
    }
    CheckLookahead(code, token.line, token.text);
    text += chunk + whiteSpace;
  }
}

}  // namespace vrinst
