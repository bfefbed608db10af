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

// a, b     the parameters of an old-style C definition: names and commas.
// A type keyword is no parameter's name:  int f(void) ATTRIBUTE;
bool IsNameList(std::string_view parameters) {
  static constexpr std::string_view kTypeWords[] = {"void",  "int",    "char",     "short",  "long",  "float",
                                                    "double", "signed", "unsigned", "_Bool", "const", "volatile"};
  for (std::string_view rest = parameters;;) {
    std::size_t comma = rest.find(',');
    std::string name = Trim(rest.substr(0, comma), " \t\n");
    if (name.empty() || !IsNameStart(name[0])) return false;
    for (std::string_view word : kTypeWords) {
      if (name == word) return false;
    }
    for (char c : name) {
      if (!IsNameStart(c) && !(c >= '0' && c <= '9')) return false;
    }
    if (comma == std::string_view::npos) return true;
    rest.remove_prefix(comma + 1);
  }
}

// Characters that always begin a token of their own that is neither blanks
// nor a name nor a ':': a read for a loop label stops on them at once.
constexpr std::string_view kEndsLabel = "()[]{};,=+-*&|^!<>.\"'";
// Those of them that end the name of a head too ('(', '<' and '{' go on).
constexpr std::string_view kEndsHeadName = ")[]};,=+-*&|^!>.\"'";

// An operator function's name (operator, A::operator) ends a head's name
// with the symbol that follows; Java has no such names.
bool NamesOperator(int language, const std::string& text) {
  return language != LANGUAGE_JAVA && text.ends_with("operator");
}

bool IsOneOf(int c, std::string_view set) { return c > 0 && set.find(static_cast<char>(c)) != std::string_view::npos; }

}  // namespace

// else ...   |   new Type ( ... )  (Java)   |   name ( parameters ) tail {
void Engine::HandleIdentifierGroup(const DispatchedToken& token) {
  if (language == LANGUAGE_JAVA && token.text == "new") return HandleJavaNew(token);
  if (language == LANGUAGE_JAVA && token.text == "enum" && HandleJavaEnumHead(token)) return;
  if (language == LANGUAGE_JAVA && token.text == "interface" && IsJavaTypeHead(token)) {
    // interface Shape extends A {   a scope without ClassBeginning
    return HandleScopeHead(token);
  }
  if (language == LANGUAGE_JAVA && token.text == "record" && IsJavaTypeHead(token, true)) {
    // record P(int x) {   a class head
    DispatchedToken head = token;
    head.code = TOKEN_CLASS;
    return HandleScopeHead(head);
  }
  if (token.code == TOKEN_ELSE) HandleElse(token);
  HandleFunctionHead(token);
}

// qualified::name ( parameters ) tail {
// qualified::name ( parameters ) tail ;      written as read
void Engine::HandleFunctionHead(const DispatchedToken& token) {
  // C++20 "requires" opens a requires-clause or a requires-expression,
  // never a function:  requires (!same_as<T, U>) class C {
  bool requiresClause = language == LANGUAGE_CPP && token.text == "requires";
  // (A Java label may stand outside functions too: in a lambda or an
  // initializer block of a field.)
  if ((state.inFunction || language == LANGUAGE_JAVA) && token.code == TOKEN_IDENTIFIER && ReadLoopLabel(token)) {
    return;
  }
  if (state.inFunction || token.text.empty() || !IsNameStart(token.text[0]) || requiresClause) {
    Write(token.text);
    return;
  }

  // What stood before the head: the braces after "enum MACRO(E)" open the
  // enum's body; a head at the start of a declaration may be a macro call.
  const bool afterEnum = state.lastWasEnum;
  const int declarationStart = DeclarationStart(token);
  bool isOperator = NamesOperator(language, token.text);
  if (!isOperator && IsOneOf(scanner.PeekPastBlanks(), kEndsHeadName)) {
    // What follows ends the name and is not a parameter list: the look-ahead
    // below would give it back at once.
    Write(token.text);
    return;
  }
  // The head's text after its first token: the rest of the name, then the
  // token that stopped the name.
  Lookahead head(*this, token);
  bool nameComplete = !(EndsWith(token.text, "::") || token.code == '~');
  std::string stopText;
  int next = ReadQualifiedName(head.text, stopText, isOperator, nameComplete);
  head.Check(next);
  if (next == '{' && IsCompactConstructor(token)) {
    // record P(int x) { P { ... } }   a record's compact constructor
    head.Keep();
    int bodyLine = scan.lineNumber;
    Write(token.text + head.text + stopText);
    WriteAdded("\n" + BeginFunction(token.text, bodyLine, scan.lineIndent, token.line));
    return;
  }
  if (next == '{' && InJavaEnumConstants(token.braceDepth) && Trim(StripComments(head.text), " \t\n").empty()) {
    // RED { ... }   an enum constant with a class body and no arguments
    head.Keep();
    head.TrackDirectives();
    Write(token.text + head.text + stopText);
    OpenJavaTypeScope(token.text, scan.braceDepth - 1);
    return;
  }
  if (next != '(') {
    // Not a head: only the first token is kept, the rest is read again.
    Write(token.text);
    head.text += stopText;
    return;
  }
  const std::string nameRest = head.text;

  std::string parameters;
  next = ReadParameterList(parameters);
  head.Check(next);
  if (next == '*' || next == '&') {
    // Handler (*fp)(int);  the parentheses hold a declarator.
    Write(token.text);
    head.text += stopText + parameters;
    return;
  }
  // From here on the name and the parameters are written as read, never read
  // again: conditional lines among them count now, before those of the tail.
  head.Keep();
  head.TrackDirectives();
  if (IsOperandKeyword(token.text)) {
    // decltype(x) y{1};   alignas(8) T v{};   the operand is no parameter
    // list, and what follows is read on as if the two were not there.
    Write(token.text + nameRest + "(" + parameters + ")");
    return;
  }

  std::string headTail;
  std::string braceText;
  bool onlyBlanks = true;
  next = ReadFunctionHeadTail(headTail, braceText, language != LANGUAGE_JAVA,
                              language == LANGUAGE_C && IsNameList(StripComments(parameters)), onlyBlanks);
  std::string text = token.text + nameRest + "(" + parameters + ")" + headTail;
  if (next == TOKEN_END && onlyBlanks) {
    // A macro invocation at the end of the file:  TYPES(DEFINE_FLAG) #endif
    Write(text);
    return;
  }
  head.Check(next);

  if (next == '}') {
    // MACRO(x) }  the brace closes an enclosing scope, so it goes back to the
    // main loop for the closing-brace action.
    Write(text);
    reader.RollBack(braceText);
    ++scan.braceDepth;
    return;
  }
  text += braceText;
  if (InJavaEnumConstants(token.braceDepth)) {
    if (next == ';') state.javaEnumStack.back().constants = false;
    if (next == '{') {
      // HIGH(5) { ... }   an enum constant with a class body, an anonymous
      // class of the enum, whose methods the constant names (Level::HIGH::f).
      Write(text);
      OpenJavaTypeScope(token.text, scan.braceDepth - 1);
      return;
    }
  }
  if (next != '{') {
    // A declaration, a prototype or a call; its last token is consumed here.
    // A ';' so consumed may still end a return statement outside any
    // function (a clause of a conditional block left the body's function):
    //   #else   { return f(x); }
    Write(text);
    if (language == LANGUAGE_JAVA) {
      ReportCopiedSwitches(text, token.line, "in the arguments of a call or an enum constant outside a method");
      //   static final int X = f(1) + switch (v) { ... };
      std::string code = Trim(StripComments(text), " \t\n\r");
      state.operandAfterCopy = next != ';' && !code.empty() && std::string_view("=+-*/%&|^!~<>?(,[").find(code.back()) != std::string_view::npos;
    }
    if (next == ';' && SemicolonClosesReturn()) CloseReturnBlock();
    // f(x);   a statement of an arrow rule in a lambda of a field initializer
    if (next == ';' && language == LANGUAGE_JAVA) {
      DispatchedToken semicolon;
      semicolon.code = ';';
      semicolon.line = scan.lineNumber;
      EndArrowRule(semicolon);
    }
    return;
  }

  // enum MACRO(E) {     the braces hold the enum's constants
  if (afterEnum) {
    Write(text);
    return;
  }
  // DECLARE(S) { int x; };    a macro call whose braces hold what it declares
  // (what follows them tells); START_TEST(t) {  is named by the call.
  bool macroHead = IsMacroCallHead(token, declarationStart, nameRest, parameters, headTail);
  if (macroHead) {
    // (The read leaves the indentation of the head's line as it was.)
    std::string indent = scan.lineIndent;
    bool declaration = BracesHoldDeclaration();
    scan.lineIndent = indent;
    if (declaration) {
      Write(text);
      return;
    }
  }

  int bodyLine = scan.lineNumber;
  Write(text);
  if (language == LANGUAGE_JAVA) {
    std::string ctorCall;
    if (reader.ReadConstructorCall(ctorCall)) {
      Write(ctorCall);
      ReportCopiedSwitches(ctorCall, bodyLine, "in the arguments of a constructor's this() or super() call");
    }
  }
  WriteAdded("\n");
  // Trimmed again once the comments are gone: "f /* c */ (" names f, not "f ".
  std::string written = token.text + nameRest;
  if (macroHead) written += "(" + parameters + ")";
  std::string name = RemoveNewlines(Trim(StripComments(Trim(written, "\n\t ")), "\n\t "));
  WriteAdded(BeginFunction(name, bodyLine, scan.lineIndent, token.line));
}

// Whether `token` begins a declaration: 2 when nothing of one stands before
// it (the file's start, a ';', a brace, an access specifier's ':' in a class
// body), 1 when only a name after a '}' does, which may be a macro that
// ends the body before ("} END_TEST") or the type of the head ("} Bool f(x)"),
// 0 otherwise.
int Engine::DeclarationStart(const DispatchedToken& token) const {
  switch (state.lastCode) {
    case 0:
    case ';':
    case '{':
    case '}':
      return 2;
    case ':':
      return InClassBody(token.braceDepth) ? 2 : 0;
    case TOKEN_IDENTIFIER:
      return state.nameAfterBrace ? 1 : 0;
    default:
      return 0;
  }
}

bool Engine::InClassBody(int braceDepth) const {
  if (state.scopeStack.empty()) return false;
  const ScopeRecord& scope = state.scopeStack.back();
  return scope.braceDepth == braceDepth - 1 &&
         (scope.kind == TOKEN_CLASS || scope.kind == TOKEN_STRUCT || scope.kind == TOKEN_UNION);
}

// NAME(arguments) {     at the start of a declaration, C and C++: no type
// before the name, so it is a macro call, unless it names the constructor of
// the class whose body holds it.  A qualified name (X::X) is never one; an
// empty list (main() in old C) names the function alone.  After a name that
// may be the head's type, only arguments that are single names make one
// (START_TEST(t), not f(int n)).
bool Engine::IsMacroCallHead(const DispatchedToken& token, int declarationStart, const std::string& nameRest,
                             const std::string& parameters, const std::string& headTail) const {
  if (language == LANGUAGE_JAVA || token.code != TOKEN_IDENTIFIER || declarationStart == 0) return false;
  if (declarationStart == 1 && !IsNameList(StripComments(parameters))) return false;
  if (token.text.find(':') != std::string::npos || !Trim(nameRest, "\n\t ").empty()) return false;
  if (Trim(StripComments(parameters), "\n\t ").empty()) return false;
  if (!Trim(StripComments(headTail), "\n\t ").empty()) return false;
  if (InClassBody(token.braceDepth)) {
    const std::string& scope = state.scopeNames.back();
    if (scope.substr(0, scope.find('<')) == token.text) return false;
  }
  return true;
}

// After the '{' of a macro call's braces: reads on to the brace that closes
// them and gives everything back.  True when a declaration goes on after it
// (a ';', a ',', a declarator: "} s;", "} *p, q;"), which no function body
// is followed by: the braces hold a class's or an initializer's members.
// Clauses of a conditional block start at the depth of their #if, and the
// block leaves the depth of its first clause, as the block logic keeps them.
bool Engine::BracesHoldDeclaration() {
  Lookahead peek(*this);
  struct Block {
    int depthAtIf;
    int depthAfterFirst;
    bool laterClause;
  };
  std::vector<Block> blocks;
  std::string tokenText;
  int depth = 1;
  while (depth > 0) {
    int code = reader.NextToken(tokenText);
    if (code == TOKEN_END) return false;
    peek.text += tokenText;
    switch (code) {
      case '{':
        ++depth;
        break;
      case '}':
        --depth;
        break;
      case TOKEN_PP_IF:
        blocks.push_back({depth, depth, false});
        break;
      case TOKEN_PP_ELSE:
      case TOKEN_PP_ELIF:
        if (blocks.empty()) break;
        if (!blocks.back().laterClause) blocks.back().depthAfterFirst = depth;
        blocks.back().laterClause = true;
        depth = blocks.back().depthAtIf;
        break;
      case TOKEN_PP_ENDIF:
        if (blocks.empty()) break;
        if (blocks.back().laterClause) depth = blocks.back().depthAfterFirst;
        blocks.pop_back();
        break;
      default:
        break;
    }
  }
  std::string blanks;
  int code = reader.SkipWhiteSpace(blanks, tokenText);
  peek.text += blanks + tokenText;
  if (code == ';' || code == ',' || code == '*' || code == '=') return true;
  if (code != TOKEN_IDENTIFIER) return false;
  code = reader.SkipWhiteSpace(blanks, tokenText);
  peek.text += blanks + tokenText;
  return code == ';' || code == ',' || code == '=' || code == '[';
}

// An operator right after a head's parentheses: the head was a call inside
// an expression, a template's arguments or a subscript, never a function's.
//   struct S : B<f(T)> {    int a[N(x)] = {    x = f(1) + g{2};
// ('-' may open a trailing return type, '&' is a reference qualifier.)
bool Engine::IsOperatorAfterCall(int token) {
  switch (token) {
    case '>':
    case ']':
    case '<':
    case '+':
    case '*':
    case '/':
    case '%':
    case '.':
    case '?':
    case '!':
    case '|':
    case '^':
    case '~':
      return true;
    default:
      return false;
  }
}

// The words written like a call that never name a function: their
// parenthesised operand is a type, an expression, attributes or (new) a
// placement.  C may name a function like a C++ keyword.
bool Engine::IsOperandKeyword(const std::string& text) const {
  static constexpr std::string_view kWords[] = {"__attribute__", "__attribute", "__declspec", "alignas",
                                                "_Alignas",      "static_assert", "_Static_assert",
                                                "typeof",        "__typeof__",  "__typeof"};
  static constexpr std::string_view kCppWords[] = {"decltype", "new", "explicit", "noexcept", "typeid", "alignof"};
  if (language == LANGUAGE_JAVA) return false;
  for (std::string_view word : kWords) {
    if (text == word) return true;
  }
  if (language != LANGUAGE_CPP) return false;
  for (std::string_view word : kCppWords) {
    if (text == word) return true;
  }
  return false;
}

// Name {   (Java) directly in the body of a class named Name, which only a
// record's compact constructor can be; the '{' has been read.
bool Engine::IsCompactConstructor(const DispatchedToken& token) const {
  if (language != LANGUAGE_JAVA || state.scopeStack.empty() || state.scopeNames.empty()) return false;
  const ScopeRecord& scope = state.scopeStack.back();
  if (scope.kind != TOKEN_CLASS || scope.braceDepth != token.braceDepth - 1) return false;
  const std::string& name = state.scopeNames.back();
  return name.substr(0, name.find_first_of("<#")) == token.text;
}

// name :  for     inside a function, and not the ':' of a conditional
// expression.  The label's line goes out as the colon action sends it.
bool Engine::ReadLoopLabel(const DispatchedToken& token) {
  if (state.openQuestionMarks > 0 || !IsNameStart(token.text[0])) return false;
  if (IsOneOf(scanner.PeekPastBlanks(), kEndsLabel)) return false;
  Lookahead label(*this, token);
  std::string tokenText;
  bool colon = false;
  for (;;) {
    int code = reader.NextToken(tokenText);
    if (code == TOKEN_BLANK) {
      label.text += tokenText;
      continue;
    }
    if (code == ':' && !colon) {
      colon = true;
      label.text += tokenText;
      continue;
    }
    if (code != TOKEN_FOR || !colon) {
      label.text += tokenText;
      return false;
    }
    break;
  }
  label.Keep();
  reader.RollBack(tokenText);  // the for, read again by the main loop
  EmitPseudocodeRaw("!", token.text);
  state.loopLabel = token.text + label.text;
  return true;
}

std::string Engine::BeginFunction(const std::string& name, int line, const std::string& indent, int headLine) {
  state.inFunction = true;
  state.functionDepth = scan.braceDepth - 1;
  probes.NoteFunctionHead(headLine);
  ProbeResult result = probes.FunctionBeginning(name, line, Qualifier(), indent);
  if (probes.FunctionLinesReceived()) {
    state.lines.BeginFunction(static_cast<int>(state.preprocessorStack.size()), language != LANGUAGE_CPP);
  }
  return indent + "/* function begin */\n" + ProbeText(result) + "\n";
}

// FUNCTION_HEAD(type, $$, args)            (alias call; the body's brace is in the macro)
// FUNCTION(type, $$, args) tail {          (alias call)
// Named by the "$$" argument as written, but for its line breaks; the lines
// of the function's beginning are indented like the call.
int Engine::InstrumentAliasFunction(const AliasCall& call, std::string& text) {
  int line = scan.lineNumber;
  std::string callText = call.callText;
  if (language == LANGUAGE_JAVA) {
    // The reader gives back what it peeked at; macros met in it are left for
    // the main loop.
    Lookahead peek(*this);
    peek.Keep();
    std::string constructorCall;
    if (reader.ReadConstructorCall(constructorCall)) callText += constructorCall;
  }
  callText += "\n" + BeginFunction(RemoveNewlines(call.MarkedArgument()), line, call.indent, line);
  text += callText;
  return TOKEN_VERBATIM;
}

// The rest of a name after its first token: blanks, '::' pieces,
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
      if (close != '>') {
        // x < y  with no '>' before a ';', a '{' or the end of input: a
        // comparison, not a template name.  The caller gives everything back.
        out += closeText;
        tokenBuffer.clear();
        return '<';
      }
      out += ">";
      continue;
    }

    ++parity;
    if (parity % 2 == 1) {
      out += tokenBuffer;
      if (token == TOKEN_IDENTIFIER && !NamesOperator(language, tokenBuffer)) continue;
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
      if (NamesOperator(language, tokenBuffer)) {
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
  bool onlyBlanks = true;
  // The parameters are inside the alias call, unseen: in C they may be names.
  return ReadFunctionHeadTail(out, tokenBuffer, false, language == LANGUAGE_C, onlyBlanks);
}

// The first token after the parameter list begins a new declaration when it
// stands at the start of a line and is a name or a declaration keyword that
// no head tail begins with:
//   GEN(1)
//   int main() {
// The head before it was a macro invocation.  A name followed by the body's
// '{' or by ';' is a macro of the head itself:  void fatal(int)  NORETURN {
// In C, old-style parameter declarations may stand there too
// (`oldStyleList`: the parameters are a list of names); they reach a ';'
// before any '(' or '{'.
bool Engine::StartsDeclaration(int token, const std::string& text, bool oldStyleList) {
  switch (token) {
    case TOKEN_STATIC:
    case TOKEN_EXTERN:
    case TOKEN_CLASS:
    case TOKEN_NAMESPACE:
    case TOKEN_TEMPLATE:
      return true;
    case TOKEN_STRUCT:
    case TOKEN_UNION:
    case TOKEN_TYPE_WORD:
    case TOKEN_IDENTIFIER:
      break;
    default:
      return false;
  }
  static constexpr std::string_view kTailWords[] = {"const",    "volatile", "noexcept", "override",
                                                    "final",    "requires", "mutable"};
  if (text.starts_with("__") || !IsNameStart(text[0])) return false;
  for (std::string_view word : kTailWords) {
    if (text == word) return false;
  }
  Lookahead peek(*this);
  std::string tokenText;
  int code = reader.SkipWhiteSpace(peek.text, tokenText);
  peek.text += tokenText;
  if (code == '{' || code == ';' || code == TOKEN_END) return false;
  if (!oldStyleList || text == "typedef" || text == "inline") return true;
  return ReachesParenOrBrace(peek, code);
}

// Whether the token after `out` begins a line: it stands at the line's
// start, or, when it is a keyword and no directive line came before it,
// after the line's indentation:
//   DECLARE(x)
//     static int f(void) {
// (An indented name may be a macro of the head itself, and an indented
// keyword after a directive line may go on with another branch's
// parameters:
//   void h()                 static int f(int x,
//       EXCLUDES(mu) {       #ifdef A
//                                         int a)
//                            #else
//                                         int b)
//                            #endif
//                            {
bool Engine::StandsAtLineStart(const std::string& out, int token, bool afterDirective) {
  if (out.ends_with('\n')) return true;
  if (token == TOKEN_IDENTIFIER || afterDirective) return false;
  std::size_t lineBreak = out.rfind('\n');
  return lineBreak != std::string::npos && out.find_first_not_of(" \t", lineBreak + 1) == std::string::npos;
}

// A class key, "enum", "namespace" or "template" never stands in a head
// tail: the head before it was a macro invocation, and the brace after it
// opens the type's or the namespace's body.
//   EXPORT(x) class C {        DEFINE(a)  __extension__ DEFINE(b)  struct S {
// In C, old-style parameter declarations may name a struct; they reach a
// ';' before any '(' or '{'.
bool Engine::OpensTypeOrScope(int token, const std::string& text, bool oldStyleList) {
  switch (token) {
    case TOKEN_CLASS:
    case TOKEN_NAMESPACE:
    case TOKEN_TEMPLATE:
      return true;
    case TOKEN_STRUCT:
    case TOKEN_UNION:
      break;
    case TOKEN_TYPE_WORD:
      if (text != "enum") return false;
      break;
    default:
      return false;
  }
  if (!oldStyleList) return true;
  Lookahead peek(*this);
  std::string tokenText;
  int code = reader.NextToken(tokenText);
  peek.text += tokenText;
  return ReachesParenOrBrace(peek, code);
}

// Reads on in `peek` from the token `code`: true when a '(' or '{' comes
// before a ';' or the end of input (old-style parameter declarations reach
// the ';' first).  A '(' before a '*' opens a declaration's declarator:
//   int (*cb)();
bool Engine::ReachesParenOrBrace(Lookahead& peek, int code) {
  std::string tokenText;
  for (;;) {
    if (code == '(') {
      std::string blanks;
      code = reader.SkipWhiteSpace(blanks, tokenText);
      peek.text += blanks + tokenText;
      return code != '*';
    }
    if (code == '{') return true;
    if (code == ';' || code == TOKEN_END) return false;
    code = reader.NextToken(tokenText);
    peek.text += tokenText;
  }
}

// `newDeclarations`: a head tail ends before a token that starts a new
// declaration (StartsDeclaration); the token is given back and the result is
// TOKEN_IDENTIFIER.  `onlyBlanks` tells whether only blanks, comments and
// directive lines were read.
int Engine::ReadFunctionHeadTail(std::string& out, std::string& tokenBuffer, bool newDeclarations,
                                 bool oldStyleList, bool& onlyBlanks) {
  out.clear();
  onlyBlanks = true;
  // Conditional-compilation lines here must reach the block logic, so the
  // tail is read outside capture mode.  Other directive lines are then echoed
  // by the scanner and kept in the tail instead, so that they come out once,
  // in their place.
  Lookahead tail(*this, out);
  tail.Keep();
  std::string_view stopSet = language == LANGUAGE_C ? "}" : ";}";
  bool first = true;
  // Only after a list of names:  void f(void) __attribute__((weak));
  // ends at its ';', and the next function keeps its own name.
  bool declarationsPossible = oldStyleList;
  // C++20:  void f(T t) requires requires { t.g(); } { ... }  The braces
  // after "requires", or after "requires ( parameters )", hold a
  // requires-expression, not the body.
  bool afterRequires = false;
  // A constructor's initializer list, after its ':', may initialise with
  // braces:  H(int x) : p{x}, Base{x} {}  A '{' right after a name or a
  // template's '>' there opens an initializer, not the body.
  bool initializerList = false;
  std::string lastText;
  // The first token was a '-' or began a run of ')' (see below).
  bool arrow = false;
  bool closeRun = false;
  // The first token was a '[': only a second one (an attribute) goes on to a
  // body; anything else is a declarator's bound, and the braces after it an
  // initializer:  static const char* const NS(names)[] = { "a" };
  bool bracket = false;
  // A directive line was read: an indented line after it may continue a
  // parameter list of another branch (#else  int b) {).
  bool afterDirective = false;
  // The first token, and each after an old-style declaration's ';', may
  // begin the next declaration:
  //   void f(a) WEAK;
  //   int g(int x) {
  bool nextMayDeclare = true;
  int token;
  for (;;) {
    token = reader.NextToken(tokenBuffer);
    if (token == TOKEN_END) break;
    if (token == TOKEN_DIRECTIVE || (token >= TOKEN_PP_IF && token <= TOKEN_PP_ENDIF)) afterDirective = true;
    if (nextMayDeclare && token != TOKEN_BLANK && token != TOKEN_DIRECTIVE &&
        (token < TOKEN_PP_IF || token > TOKEN_PP_ENDIF)) {
      onlyBlanks = false;
      nextMayDeclare = false;
      if (newDeclarations && StandsAtLineStart(out, token, afterDirective) &&
          StartsDeclaration(token, tokenBuffer, oldStyleList)) {
        reader.RollBack(tokenBuffer);
        tokenBuffer.clear();
        return TOKEN_IDENTIFIER;
      }
    }
    if (afterRequires && (token == '{' || token == '(')) {
      out += tokenBuffer;
      token = ReadBalanced(token, out);
      if (token == TOKEN_END) break;
      afterRequires = token == ')';
      continue;
    }
    if (token == '{' && initializerList && !lastText.empty() &&
        (IsNameStart(lastText.back()) || (lastText.back() >= '0' && lastText.back() <= '9') ||
         lastText.back() == '>')) {
      out += tokenBuffer;
      token = ReadBalanced(token, out);
      if (token == TOKEN_END) break;
      lastText = "}";
      continue;
    }
    if (token == '{') break;
    if (token > 0 && token < 128 && stopSet.find(static_cast<char>(token)) != std::string_view::npos) break;
    if (newDeclarations && !afterRequires && OpensTypeOrScope(token, tokenBuffer, oldStyleList)) {
      reader.RollBack(tokenBuffer);
      tokenBuffer.clear();
      return TOKEN_IDENTIFIER;
    }
    if (first && token != TOKEN_BLANK) {
      if (token == ';' || token == ',' || token == '=' || IsOperatorAfterCall(token)) break;
      first = false;
      closeRun = token == ')';
      arrow = token == '-';
      bracket = token == '[' && language != LANGUAGE_JAVA;
      // Old-style parameter declarations begin with a type name; a tail that
      // begins otherwise ends at its ';':  void (*f(int))(void);
      declarationsPossible = oldStyleList && !tokenBuffer.empty() && IsNameStart(tokenBuffer[0]);
    } else if (token != TOKEN_BLANK && token != TOKEN_DIRECTIVE && (token < TOKEN_PP_IF || token > TOKEN_PP_ENDIF)) {
      // After a '-' right after the parentheses only the '>' of a trailing
      // return type; after ')' right after them, the parameters or the
      // bounds of a returned function pointer's or array pointer's type:
      //   auto f() -> int {     void (*signal(int, void (*)(int)))(int) {
      // Anything else continues an expression:  a[N(x) - 1] = {   sizeof(g(x))] = {
      if (arrow && token != '>') break;
      arrow = false;
      if (bracket && token != '[') break;
      bracket = false;
      if (closeRun && token != ')') {
        if (token != '(' && token != '[') break;
        closeRun = false;
      }
    }
    if (token == ';' && !declarationsPossible) break;
    if (token == ';') nextMayDeclare = true;
    if (token != TOKEN_BLANK) afterRequires = language == LANGUAGE_CPP && tokenBuffer == "requires";
    if (token != TOKEN_DIRECTIVE) out += tokenBuffer;
    if (token == '(' && language != LANGUAGE_JAVA) {
      // Braces inside parentheses never open the body:
      //   noexcept(noexcept(B{}(e))) {
      token = ReadBalanced(token, out);
      if (token == TOKEN_END) break;
    }
    if (token == ':' && language == LANGUAGE_CPP) initializerList = lastText != ":";
    if (token != TOKEN_BLANK && token != TOKEN_DIRECTIVE) lastText = tokenBuffer;
  }
  return token;
}

// static {        (Java static initializer)
void Engine::HandleStatic(const DispatchedToken& token) {
  if (state.inFunction || language != LANGUAGE_JAVA) {
    Write(token.text);
    return;
  }
  Lookahead head(*this, token);
  std::string braceText;
  if (head.ReadToken(braceText) != '{') {
    Write(token.text);
    return;
  }
  head.Keep();

  int bodyLine = scan.lineNumber;
  Write(token.text + head.text);
  WriteAdded(BeginFunction(RemoveNewlines(Trim(token.text, "\n\t ")), bodyLine, scan.lineIndent, token.line));
}

// return ... ;     becomes  {\n<indent>FunctionReturn\n<indent>return ... ;\n<indent>}
// The ';' at the same depths closes the block (semicolon action).
void Engine::HandleReturn(const DispatchedToken& token) {
  state.returnBlockStack.push_back(ReturnBlock{scan.braceDepth, scan.parenDepth, token.indent});
  EmitPseudocodeLine(":RETU", token.line);
  state.lines.Return();
  SeparateFromGuardedStatement();
  WriteAdded("{\n" + token.indent);
  WriteProbeResult(probes.FunctionReturn());
  WriteAdded("\n" + token.indent);
  Write(token.text);
}

// }  closing a function body (already written)
void Engine::EndFunction(const DispatchedToken& token) {
  EmitPseudocodeLine(":FIN", token.line);
  if (state.lines.Open()) {
    // Before FunctionEnd: the probe file still has the function open.
    if (!probes.FunctionLines(state.lines.EndFunction())) {
      diagnostics.ReportMessage(SEVERITY_ERROR, 1013, file.inputPath, token.line,
                                "TCL error :" + probes.ResultString() + ":");
    }
  }
  state.inFunction = false;
  WriteAdded("/* function end */\n" + token.indent);
  WriteProbeResult(probes.FunctionEnd());
  WriteAdded("\n" + token.indent);
  state.functionDepth = -1;
  state.ddpCounter = 1;
}

}  // namespace vrinst
