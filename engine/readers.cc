// The look-ahead readers shared by the handlers.  Each reads through the token
// reader, appends the text of the tokens it consumes to its output and returns
// the code of the token it stopped on, or 0 at the end of input.
#include "engine/engine.h"

namespace vrinst {

// ( ... )      starting after the '('; stops on the matching ')'
int Engine::ReadParenthesized(std::string& out) {
  std::string text;
  int depth = 1;
  for (;;) {
    int token = reader.NextToken(text);
    if (token == TOKEN_END) return token;
    if (token == '(') {
      ++depth;
    } else if (token == ')' && --depth == 0) {
      return token;
    }
    out += text;
  }
}

// ( parameters )   as ReadParenthesized, but a leading '*' or '&' shows a
// declarator such as  Handler (*fp)(int);  and stops the read on it.
int Engine::ReadParameterList(std::string& out) {
  std::string text;
  int depth = 1;
  bool first = true;
  for (;;) {
    int token = reader.NextToken(text);
    if (token == TOKEN_END) return token;
    if (first && token != TOKEN_BLANK) {
      first = false;
      if (token == '*' || token == '&') {
        out += text;
        return token;
      }
    }
    if (token == '(') {
      ++depth;
    } else if (token == ')' && --depth == 0) {
      return token;
    }
    out += text;
  }
}

// for ( init ; condition ; step )   starting after the '('.  Every ';' inside
// the parentheses counts, at any nesting of parentheses; a ';' inside braces
// belongs to a lambda's body, as in  for (auto x : f([] { return 1; }))
int Engine::ReadForHeader(std::string& initText, std::string& conditionText, std::string& stepText,
                          int& semicolons) {
  std::string text;
  int depth = 1;
  int braces = 0;
  semicolons = 0;
  for (;;) {
    int token = reader.NextToken(text);
    if (token == TOKEN_END) return token;
    if (token == '(') {
      ++depth;
    } else if (token == ')' && --depth == 0) {
      return token;
    } else if (token == '{') {
      ++braces;
    } else if (token == '}' && braces > 0) {
      --braces;
    }
    if (token == ';' && braces == 0) {
      ++semicolons;
      if (semicolons == 1) {
        initText += text;
      } else {
        stepText += text;
      }
      continue;
    }
    if (semicolons == 0) {
      initText += text;
    } else if (semicolons == 1) {
      conditionText += text;
    } else {
      stepText += text;
    }
  }
}

// ( ... ), [ ... ] or { ... }   starting after the opening token `open`, which the
// caller has already put into `out`; the text up to and including the
// matching closing token goes to `out`, but for directive lines, which the
// scanner has written or handed on itself.  In capture mode
// (`captured`) the scanner writes none: their lines go to `out` too.
// Returns the closing token.
int Engine::ReadBalanced(int open, std::string& out, bool captured) {
  const int close = open == '(' ? ')' : open == '[' ? ']' : '}';
  std::string text;
  int depth = 1;
  for (;;) {
    int token = reader.NextToken(text);
    if (token == TOKEN_END) return token;
    if (token != TOKEN_DIRECTIVE || captured) out += text;
    if (token == open) {
      ++depth;
    } else if (token == close && --depth == 0) {
      return token;
    }
  }
}

// < arguments >    starting after the '<'; `closeText` receives the '>'.
// Inside parentheses '<' and '>' are operators, as in
//   template <typename T, typename = decltype(std::declval<T&>() << 1)>
// and do not count.  A list never runs past a ';' or a '{' outside
// parentheses: the read stops on it (its text in `closeText`).  The '<'
// outside parentheses are numbered from 0 in `nestedOpens`; those from
// `firstOperator` on are taken for comparisons, as in  bool = N < 3>
int Engine::ReadTemplateArguments(std::string& out, std::string& closeText, int firstOperator, int* nestedOpens) {
  std::string text;
  int depth = 1;
  int parens = 0;
  int opens = 0;
  for (;;) {
    int token = reader.NextToken(text);
    if (token == TOKEN_END) break;
    if (token == '(') {
      ++parens;
    } else if (token == ')') {
      if (parens > 0) --parens;
    } else if (parens == 0 && token == '<') {
      if (opens++ < firstOperator) ++depth;
    } else if (parens == 0 && ((token == '>' && --depth == 0) || token == ';' || token == '{')) {
      closeText = text;
      if (nestedOpens != nullptr) *nestedOpens = opens;
      return token;
    }
    out += text;
  }
  if (nestedOpens != nullptr) *nestedOpens = opens;
  return TOKEN_END;
}

// < arguments >    as ReadTemplateArguments, read whole.  When the list would
// run past a ';' or a '{', one of the '<' inside it was a comparison: the
// list is read again with the last of them taken for an operator, then the
// last two, and so on.  Returns '>' with the list kept, or the ';', the '{'
// or the end of input where the last reading stopped, with nothing kept.
int Engine::ReadTemplateList(const DispatchedToken& token, std::string& out, std::string& closeText) {
  int nested = 0;
  int code = TOKEN_END;
  for (int operators = 0; operators <= nested; ++operators) {
    Lookahead list(*this, token);
    int opens = 0;
    code = ReadTemplateArguments(list.text, closeText, operators == 0 ? INT_MAX : nested - operators, &opens);
    list.Check(code);
    if (operators == 0) nested = opens;
    if (code == '>') {
      list.Keep();
      list.TrackDirectives();
      out += list.text;
      return code;
    }
    list.text += closeText;
  }
  return code;
}

// Skips blanks and directive lines up to the first statement token; after an
// #else or #elif it skips everything up to the next #endif.
int Engine::SkipToStatement(std::string& out) {
  std::string text;
  for (;;) {
    int token = reader.NextToken(text);
    out += text;
    switch (token) {
      case TOKEN_END:
        return token;
      case TOKEN_BLANK:
      case TOKEN_DIRECTIVE:
      case TOKEN_PP_ENDIF:
      case TOKEN_PP_IF:
        continue;
      case TOKEN_PP_ELSE:
      case TOKEN_PP_ELIF:
        do {
          token = reader.NextToken(text);
          out += text;
          if (token == TOKEN_END) return token;
        } while (token != TOKEN_PP_ENDIF);
        continue;
      default:
        return token;
    }
  }
}

// ; or } followed by  else  ?   `noElseFollows` is true when a statement
// start or another ';' or '}' comes first.
int Engine::LookAheadForElse(std::string& out, bool& noElseFollows) {
  std::string text;
  noElseFollows = false;
  for (;;) {
    int token = reader.NextToken(text);
    out += text;
    switch (token) {
      case TOKEN_END:
      case TOKEN_ELSE:
        return token;
      case '}':
      case ';':
      case TOKEN_IF:
      case TOKEN_WHILE:
      case TOKEN_SWITCH:
      case TOKEN_CASE:
      case TOKEN_DO:
      case TOKEN_GOTO:
      case TOKEN_BREAK:
      case TOKEN_RETURN:
      case TOKEN_FOR:
      case TOKEN_DEFAULT:
      case TOKEN_EXTERN:
      case TOKEN_STATIC:
      case TOKEN_NAMESPACE:
      case TOKEN_UNION:
      case TOKEN_STRUCT:
      case TOKEN_OPERATOR:
      case TOKEN_CATCH:
      case TOKEN_FINALLY:
      case TOKEN_SYNCHRONIZED:
        noElseFollows = true;
        return token;
      default:
        continue;
    }
  }
}

// } followed by  catch  ?
int Engine::LookAheadForCatch(std::string& out, bool& noCatchFollows) {
  std::string text;
  noCatchFollows = false;
  for (;;) {
    int token = reader.NextToken(text);
    out += text;
    if (token == TOKEN_BLANK) continue;
    if (token != TOKEN_END && token != TOKEN_CATCH) noCatchFollows = true;
    return token;
  }
}

bool Engine::NoElseFollows(const DispatchedToken& token) {
  Lookahead peek(*this, token);
  bool noElseFollows = false;
  peek.Check(LookAheadForElse(peek.text, noElseFollows));
  return noElseFollows;
}

bool Engine::NoCatchFollows(const DispatchedToken& token) {
  Lookahead peek(*this, token);
  bool noCatchFollows = false;
  peek.Check(LookAheadForCatch(peek.text, noCatchFollows));
  return noCatchFollows;
}

}  // namespace vrinst
