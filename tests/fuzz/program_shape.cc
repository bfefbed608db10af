// Whether a fuzzer's input reads as a program (round_trip.h): a few rules of
// form over its tokens, which random bytes break at once and programs keep.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/round_trip.h"

namespace vrinst::roundtrip {
namespace {

struct Token {
  std::string text;  // a name, a number, a literal ("" or ''), or one or two punctuation characters
  bool lineStart;    // first on its line
  std::size_t offset = 0;
};

/// `reason` with the line of `offset` in `text`.
std::string Where(std::string_view text, std::size_t offset, std::string_view reason) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
  return std::string(reason) + " (line " + std::to_string(line) + ")";
}

bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$'; }

/// Splits `text` into tokens, past comments and literals; what is wrong when the
/// text holds what no program of the language holds: control or non-ASCII
/// bytes outside comments and literals, an unclosed comment or literal, a
/// stray backslash, a trigraph other than a bracket's, a directive
/// line in Java or an unknown or unbalanced one in C and C++.
std::string Tokenize(std::string_view s, bool java, std::vector<Token>& tokens) {
  static constexpr std::string_view kDirectives[] = {"include", "define", "undef",  "if",      "ifdef",
                                                     "ifndef",  "elif",   "else",   "endif",   "line",
                                                     "error",   "pragma", "warning", "include_next"};
  // (The scanner reads ??' as '^', not as a quote.)
  for (std::string_view trigraph : {"?\?/", "?\?=", "?\?'", "?\?!", "?\?-"}) {
    std::size_t at = s.find(trigraph);
    if (at != std::string_view::npos) return Where(s, at, "a trigraph other than a bracket's");
  }
  bool lineStart = true;
  int conditionals = 0;
  std::size_t i = s.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte order mark
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      std::size_t end = s.find('\n', i);
      i = end == std::string_view::npos ? s.size() : end;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      std::size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) return Where(s, i, "an unclosed comment");
      i = end + 2;
      continue;
    }
    if (c == '\\' && !java && i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r')) {
      i += 2;
      continue;
    }
    if (c == '#' && lineStart && !java) {
      // A directive line, with its continuations; only its name is looked at.
      std::size_t j = i + 1;
      // Blanks and comments, over lines too, may stand before the name.
      for (;;) {
        while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
        if (s.substr(j, 2) != "/*") break;
        std::size_t end = s.find("*/", j + 2);
        if (end == std::string_view::npos) return Where(s, j, "an unclosed comment");
        j = end + 2;
      }
      std::size_t nameEnd = j;
      while (nameEnd < s.size() && IsNameChar(static_cast<unsigned char>(s[nameEnd]))) ++nameEnd;
      std::string_view name = s.substr(j, nameEnd - j);
      // The null directive (a '#' alone), a line marker (# 1 "a.c") or a name
      // of the list.
      std::size_t after = s.find_first_not_of(" \t", j);
      bool known = name.empty() && (after == std::string_view::npos || s[after] == '\n');
      if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos) known = true;
      for (std::string_view directive : kDirectives) known = known || name == directive;
      if (!known) return Where(s, i, "an unknown directive");
      if ((name == "elif" || name == "else" || name == "endif") && conditionals == 0) return Where(s, i, "a directive without its #if");
      if (name == "if" || name == "ifdef" || name == "ifndef") {
        ++conditionals;
        tokens.push_back(Token{"#if", true, i});
      }
      // #if 0 holds no program text:  the lines up to its #else, #elif or
      // #endif are passed over.
      bool excluded = name == "if" && s.substr(nameEnd).find_first_not_of(" \t") != std::string_view::npos &&
                      s[s.find_first_not_of(" \t", nameEnd)] == '0' &&
                      !IsNameChar(static_cast<unsigned char>(s[s.find_first_not_of(" \t", nameEnd) + 1]));
      if (name == "elif" || name == "else") tokens.push_back(Token{"#else", true, i});
      if (name == "endif") {
        --conditionals;
        tokens.push_back(Token{"#endif", true, i});
      }
      // (Read as the scanner reads it: a literal ends at the line's end, a
      // quote inside a number separates digits, "//" takes the rest.)
      char quote = 0;
      bool number = false;
      bool lineComment = false;
      for (; j < s.size() && s[j] != '\n'; ++j) {
        if (s[j] == '\\' && j + 1 < s.size() && s[j + 1] == '\n') {
          ++j;
          continue;
        }
        bool nameChar = IsNameChar(static_cast<unsigned char>(s[j]));
        if (quote != 0 || lineComment) {
          if (quote != 0 && s[j] == '\\' && j + 1 < s.size() && s[j + 1] != '\n') {
            ++j;
          } else if (s[j] == quote) {
            quote = 0;
          }
        } else if (s.substr(j, 2) == "//") {
          lineComment = true;
        } else if ((s[j] == '"' || s[j] == '\'') && !(s[j] == '\'' && number)) {
          quote = s[j];
        }
        if (quote == 0 && !lineComment) {
          number = number ? nameChar || s[j] == '.' || s[j] == '\''
                          : std::isdigit(static_cast<unsigned char>(s[j])) && j > 0 &&
                                !IsNameChar(static_cast<unsigned char>(s[j - 1]));
        }
        if (quote == 0 && !lineComment && s.substr(j, 2) == "/*") {
          // A comment may take the line on:  #define A 1 /* ...\n ... */
          std::size_t end = s.find("*/", j + 2);
          if (end == std::string_view::npos) return Where(s, j, "an unclosed comment");
          j = end + 1;
          continue;
        }
        unsigned char d = static_cast<unsigned char>(s[j]);
        if ((d < 32 && d != '\t' && d != '\r' && d != '\f' && d != '\v') || d >= 127)
          return Where(s, i, "a control byte in a directive line");
      }
      if (excluded) {
        int depth = 0;
        for (std::size_t line = j; line < s.size(); line = s.find('\n', line + 1)) {
          std::size_t start = s.find_first_not_of(" \t\n", line);
          if (start == std::string_view::npos || s[start] != '#') continue;
          std::size_t word = s.find_first_not_of(" \t", start + 1);
          std::string_view rest = word == std::string_view::npos ? "" : s.substr(word);
          bool ends = rest.starts_with("endif");
          if ((ends || rest.starts_with("el")) && depth == 0) {
            // The scanner reads a conditional directive inside a line of the
            // block too (x #endif), which the lines passed over would hide.
            for (std::size_t hash = s.find('#', j); hash < start; hash = s.find('#', hash + 1)) {
              std::size_t lineBegin = s.rfind('\n', hash);
              lineBegin = lineBegin == std::string_view::npos ? 0 : lineBegin + 1;
              std::size_t word = s.find_first_not_of(" \t", hash + 1);
              bool conditional = word != std::string_view::npos &&
                                 (s.substr(word, 2) == "if" || s.substr(word, 2) == "el" || s.substr(word, 5) == "endif");
              if (conditional && s.find_first_not_of(" \t", lineBegin) != hash)
                return Where(s, hash, "a conditional directive inside a line");
            }
            j = start;
            break;
          }
          if (rest.starts_with("if")) ++depth;
          if (ends) --depth;
        }
        lineStart = true;
      }
      i = j;
      continue;
    }
    if (java && s.substr(i, 3) == "\"\"\"") {
      // A text block, whose opening quotes end their line.
      std::size_t lineEnd = s.find_first_not_of(" \t\f", i + 3);
      if (lineEnd == std::string_view::npos || s[lineEnd] != '\n') return Where(s, i, "a text block on its opening line");
      std::size_t end = s.find("\"\"\"", i + 3);
      if (end == std::string_view::npos) return Where(s, i, "an unclosed text block");
      tokens.push_back(Token{"\"\"", lineStart, i});
      lineStart = false;
      i = end + 3;
      continue;
    }
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      bool raw = !java && c == '"' && !tokens.empty() && tokens.back().text == "R";
      if (raw) {
        // R"delimiter( ... )delimiter"
        std::size_t open = s.find('(', j);
        if (open == std::string_view::npos || open - j > 16) return Where(s, i, "a raw string without its delimiter");
        std::string close = ")" + std::string(s.substr(j, open - j)) + "\"";
        std::size_t end = s.find(close, open);
        if (end == std::string_view::npos) return Where(s, i, "an unclosed raw string");
        tokens.back() = Token{"\"\"", tokens.back().lineStart, i};
        i = end + close.size();
        lineStart = false;
        continue;
      }
      for (; j < s.size() && s[j] != static_cast<char>(c); ++j) {
        if (s[j] == '\n') return Where(s, i, "a literal that the line ends");
        if (s[j] == '\\' && j + 1 < s.size()) ++j;
      }
      if (j >= s.size()) return Where(s, i, "an unclosed literal");
      if (c == '\'' && j == i + 1) return Where(s, i, "an empty character literal");
      tokens.push_back(Token{c == '"' ? "\"\"" : "''", lineStart, i});
      lineStart = false;
      i = j + 1;
      continue;
    }
    // ('#' stands only at a directive line's start, or inside the line.)
    if (c < 32 || c >= 127 || c == '\\' || c == '`' || c == '#' || (!java && c == '@')) return Where(s, i, "a byte no program holds there");
    std::size_t j = i + 1;
    if (IsNameChar(c)) {
      while (j < s.size() && (IsNameChar(static_cast<unsigned char>(s[j])) ||
                              // 1e+5  0x1p-3  1'000
                              (std::isdigit(c) && (s[j] == '.' || s[j] == '\'' ||
                                                   ((s[j] == '+' || s[j] == '-') &&
                                                    (s[j - 1] == 'e' || s[j - 1] == 'E' || s[j - 1] == 'p' ||
                                                     s[j - 1] == 'P'))))))
        ++j;
    } else if (s.substr(i, 2) == "??" && i + 2 < s.size() && std::string_view("<>()").find(s[i + 2]) != std::string_view::npos) {
      j = i + 3;  // the bracket trigraphs
    } else if (j < s.size()) {
      std::string_view two = s.substr(i, 2);
      if (two == "->" || two == "::" || two == "<%" || two == "%>" || two == "<:" || two == ":>" || two == "&&" ||
          two == "||" || two == "==" || two == "!=" || two == "<=" || two == ">=" || two == "++" || two == "--")
        j = i + 2;
    }
    std::string text(s.substr(i, j - i));
    if (!java) {
      if (text == "<%") text = "{";
      if (text == "%>") text = "}";
      if (text == "<:" && s.substr(i, 3) != "<::") text = "[";  // std::vector<::T>
      if (text == ":>") text = "]";
    }
    if (text == "?\?<") text = "{";
    if (text == "?\?>") text = "}";
    if (text == "?\?(") text = "[";
    if (text == "?\?)") text = "]";
    tokens.push_back(Token{text, lineStart, i});
    lineStart = false;
    i = j;
  }
  // (An #if left open at the end is the caller's to weigh.)
  return "";
}

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (text == word) return true;
  }
  return false;
}

bool IsStatementKeyword(std::string_view text) {
  return IsOneOf(text, {"if", "else", "while", "for", "do", "switch", "case", "return", "break", "continue",
                        "goto", "try", "catch", "finally"});
}

bool IsKeyword(std::string_view text) {
  return IsStatementKeyword(text) || IsOneOf(text, {"class", "struct", "union", "enum", "interface", "namespace",
                                                    "default", "typedef", "template", "static", "extern"});
}

/// Whether a token is a name, a number or a literal.
bool IsOperand(std::string_view text) {
  return !text.empty() && (IsNameChar(static_cast<unsigned char>(text[0])) || text == "\"\"" || text == "''");
}

bool StartsOperand(std::string_view text) {
  return IsOperand(text) || IsOneOf(text, {"(", "-", "+", "~", "!", "::", "--", "++"});
}

bool EndsOperand(std::string_view text) { return IsOperand(text) || text == ")" || text == "]"; }

}  // namespace

std::string NoProgramReason(std::string_view original, bool java) {
  // The scanner passes over carriage returns wherever they stand, as the
  // round-trip check does:  *\r/  ends a comment (in Java, one alone ends
  // a line).
  std::string text = WithoutCarriageReturns(original, java);
  std::vector<Token> tokens;
  std::string wrong = Tokenize(text, java, tokens);
  if (!wrong.empty()) return wrong;
  // The open brackets; for a '{', whether it opens a switch's body.
  struct Open {
    char bracket;
    bool switchBody;
    bool afterName;  // a '(' after a name or keyword: a head, a call or a macro's arguments
  };
  std::vector<Open> open;
  // Each clause of a conditional block starts from the brackets open at its
  // #if; after the block, those the first clause left are open.
  struct Conditional {
    std::vector<Open> atIf;
    std::vector<Open> afterFirst;
    bool laterClause = false;
  };
  std::vector<Conditional> conditionals;
  bool switchHead = false;  // after "switch ( ... )", before its '{'
  bool caseLabel = false;   // after "case", before its ':' or "->"
  bool closedGroup = false; // the last ')' closed a group of no head, call or macro: (T) (a + b)
  auto at = [&](std::size_t i) { return i < tokens.size() ? std::string_view(tokens[i].text) : std::string_view(); };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i].text;
    std::string_view prev = i > 0 ? at(i - 1) : ";";
    if (prev.starts_with("#")) prev = ";";  // a statement may follow a directive line
    std::string_view next = at(i + 1);
    if (t == "#if") {
      conditionals.push_back(Conditional{open, {}, false});
      continue;
    }
    if (t == "#else") {
      if (!conditionals.back().laterClause) conditionals.back().afterFirst = open;
      conditionals.back().laterClause = true;
      open = conditionals.back().atIf;
      continue;
    }
    if (t == "#endif") {
      if (conditionals.back().laterClause) open = conditionals.back().afterFirst;
      conditionals.pop_back();
      continue;
    }
    if (t == "(" || t == "[" || t == "{") {
      bool afterName = !prev.empty() && IsNameChar(static_cast<unsigned char>(prev.back())) &&
                       !IsOneOf(prev, {"return", "case", "throw", "else", "do", "yield"});
      open.push_back(Open{t[0], t == "{" && switchHead, afterName});
      if (t == "{") switchHead = false;
      continue;
    }
    if (t == ")" || t == "]" || t == "}") {
      char want = t == ")" ? '(' : t == "]" ? '[' : '{';
      if (open.empty() || open.back().bracket != want) return Where(text, tokens[i].offset, "an unbalanced bracket");
      // A Java switch's body ends after a statement or a label (not default -> g }).
      if (java && t == "}" && open.back().switchBody && !IsOneOf(prev, {";", "}", "{", ":"})) return Where(text, tokens[i].offset, "a statement without its ';'");
      closedGroup = t == ")" && !open.back().afterName;
      open.pop_back();
      continue;
    }
    // Conditions, selectors and handlers have their parentheses, not empty.
    // A keyword alone as a macro's argument:  INLINE_FUNC(if, 2)
    if (!java && IsKeyword(t) && (prev == "(" || prev == ",") && (next == "," || next == ")")) continue;
    if (!java && t == "if" && (next == "constexpr" || next == "consteval" || next == "!")) continue;
    if (IsOneOf(t, {"if", "while", "for", "switch", "catch"}) && (next != "(" || at(i + 2) == ")")) return Where(text, tokens[i].offset, "a condition without its parentheses");
    // In C and C++ a switch is a statement: never after a cast or a group
    // ((int) switch (k) {...}); a Java arrow is never followed by another.
    if (!java && t == "switch" && prev == ")" && closedGroup) return Where(text, tokens[i].offset, "a switch after a cast");
    if (java && t == "->" && next == "->") return Where(text, tokens[i].offset, "an arrow after an arrow");
    if (t == "switch") switchHead = true;
    // Java: an arrow follows a case label, a lambda's parameters (a name or
    // a ')') or default, never a number or a literal of its own (0 -> 1);
    // a number is digits with a type letter at most (5itch is none).
    if (java && t == "->" && !caseLabel && !prev.empty() &&
        (std::isdigit(static_cast<unsigned char>(prev[0])) || prev == "\"\"" || prev == "''"))
      return Where(text, tokens[i].offset, "an arrow after no case label or parameters");
    if (java && std::isdigit(static_cast<unsigned char>(t[0])) && t.size() > 1 && !t.starts_with("0x") &&
        !t.starts_with("0X") && !t.starts_with("0b") && !t.starts_with("0B")) {
      std::size_t letters = t.find_first_not_of("0123456789_.'eE+-");
      if (letters != std::string::npos && (letters + 1 < t.size() || std::string_view("lLfFdD").find(t[letters]) == std::string_view::npos))
        return Where(text, tokens[i].offset, "a number of no form");
    }
    if (t == "case") caseLabel = true;
    if (IsOneOf(t, {":", "->", ";", "{", "}"})) caseLabel = false;
    bool inSwitch = false;
    for (const Open& o : open) inSwitch = inSwitch || o.switchBody;
    if (t == "case") {
      // case VALUE :   (Java: also ->), inside a switch's body.
      if (!inSwitch || next == ":" || next == "->" || IsKeyword(next)) return Where(text, tokens[i].offset, "a case label out of place or without its value");
      std::size_t j = i + 1;
      while (j < tokens.size() && !IsOneOf(tokens[j].text, {":", "->", ";", "{", "}"})) ++j;
      if (at(j) != ":" && !(java && at(j) == "->")) return Where(text, tokens[i].offset, "a case label without its ':'");
      // The value is an expression: it starts with an operand or a unary
      // operator and ends with an operand (case !:  case 1 +:  are none).
      if (!StartsOperand(next) || !EndsOperand(at(j - 1))) return Where(text, tokens[i].offset, "a case label whose value is no expression");
    }
    if (t == "default" && (next == ":" || next == "->") && !inSwitch) return Where(text, tokens[i].offset, "a default label outside a switch");
    if (t == "default" && (next == ":" || next == "->") && !tokens[i].lineStart &&
        !IsOneOf(prev, {";", "{", "}", ":", ","}))
      return Where(text, tokens[i].offset, "a statement keyword inside another statement");
    if (t == "default" && next != ":" && next != "->" && prev != "=" && !java) return Where(text, tokens[i].offset, "a default that is no label");
    // A jump is followed by its operand or its ';'.
    if (IsOneOf(t, {"return", "break", "continue", "goto", "throw"}) &&
        ((IsKeyword(next) && next != "switch") || IsOneOf(next, {")", "]", "}", ",", ":", "=", ""}))) {
      return Where(text, tokens[i].offset, "a jump without its operand or ';'");
    }
    if (IsOneOf(t, {"break", "continue"}) && next != ";" && !(java && at(i + 2) == ";")) return Where(text, tokens[i].offset, "a break or continue without its ';'");
    // A statement begins after the end of another, a block's brace, a
    // condition's ')', a label's ':', an else, a do or a directive line.
    // (A Java switch may be an expression.)
    if (IsStatementKeyword(t) && t != "catch" && t != "finally" && t != "while" && !(java && t == "switch") &&
        !tokens[i].lineStart &&
        !IsOneOf(prev, {";", "{", "}", ")", ":", "else", "do", "->", "(", ","})) {  // also a macro's argument
      return Where(text, tokens[i].offset, "a statement keyword inside another statement");
    }
    if (t == "else" && !IsOneOf(prev, {";", "}"})) return Where(text, tokens[i].offset, "an else after no statement");
  }
  return open.empty() ? "" : "an unclosed bracket";
}

}  // namespace vrinst::roundtrip
