// Token codes shared by the scanner, the token reader, the hooks and the engine.
// Single characters are coded by their value as a signed char; keywords and
// token classes start at 301.  0 is the end of input.
#pragma once

namespace vrinst {

enum TokenCode : int {
  TOKEN_END = 0,

  TOKEN_IF = 301,
  TOKEN_WHILE = 302,
  TOKEN_SWITCH = 303,
  TOKEN_CASE = 304,
  TOKEN_DO = 305,
  TOKEN_GOTO = 306,
  TOKEN_BREAK = 307,
  TOKEN_RETURN = 308,
  TOKEN_FOR = 309,
  TOKEN_DEFAULT = 310,
  TOKEN_EXTERN = 311,
  TOKEN_STATIC = 312,
  TOKEN_NAMESPACE = 313,
  TOKEN_CLASS = 314,
  TOKEN_UNION = 315,
  TOKEN_STRUCT = 316,
  TOKEN_OPERATOR = 317,
  TOKEN_IDENTIFIER = 318,   // identifier, number, or a keyword the language lacks
  TOKEN_BLANK = 319,        // blanks, a comment, a newline, or a directive lead
  TOKEN_CATCH = 320,
  TOKEN_FINALLY = 321,
  TOKEN_SYNCHRONIZED = 322,
  // 323 is not used.
  TOKEN_TYPE_WORD = 324,    // type or declaration word
  TOKEN_STRING = 325,
  TOKEN_CHARACTER = 326,
  TOKEN_PP_IF = 327,        // #if, #ifdef, #ifndef line
  TOKEN_PP_ELSE = 328,
  TOKEN_PP_ELIF = 329,
  TOKEN_PP_ENDIF = 330,
  TOKEN_ALIAS_CASE = 331,   // aliased case label, from the alias expander only
  TOKEN_DIRECTIVE = 332,    // any other directive line; already written by the scanner
  TOKEN_TEMPLATE = 333,
  TOKEN_PACKAGE = 334,
  TOKEN_VERBATIM = 335,     // verbatim text, from the alias expander and the ignore-code matcher
  TOKEN_ELSE = 336,
  TOKEN_CONTINUE = 337,
  TOKEN_TRY = 338,
  TOKEN_THROW = 339,
};

// Languages, as the integer `Language` shared with Tcl.
enum : int { LANGUAGE_C = 0, LANGUAGE_CPP = 1, LANGUAGE_JAVA = 2 };

}  // namespace vrinst
