// The token reader: raw tokens from the scanner, with the ignore-code and
// alias hooks run on identifiers, and the readers built on top of them.
#include "lexer/token_reader.h"

#include "lexer/token_codes.h"

namespace vrinst {

int TokenReader::NextToken(std::string& text) {
  int code = scanner_.ScanToken();
  // clear and append: cheaper than an assignment, which must allow for overlap.
  std::string_view scanned = scanner_.Text();
  text.clear();
  text.append(scanned.data(), scanned.size());
  if (code != TOKEN_IDENTIFIER) {
    // An #if, #else or #elif line: the client may add lines after it.
    if (code >= TOKEN_PP_IF && code <= TOKEN_PP_ELIF) scanner_.AppendTextAfterDirective(text);
    return code;
  }

  // An identifier that keys an ignore rule belongs to the matcher, whether
  // or not one of its rules matches; it is never taken for an alias then.
  if (ignore_ != nullptr && ignore_->TakeIdentifier(text, code)) return code;
  if (alias_ != nullptr && alias_->TakeIdentifier(text, code)) return code;
  return code;
}

void TokenReader::RollBack(std::string_view text) { scanner_.PushBackText(text); }

int TokenReader::SkipWhiteSpace(std::string& whiteSpace, std::string& text) {
  whiteSpace.clear();
  text.clear();
  for (;;) {
    int code = NextToken(text);
    if (code != TOKEN_BLANK) return code;
    whiteSpace += text;
  }
}

int TokenReader::ReadUntilToken(std::string& collected, int stopToken, std::string& text) {
  collected.clear();
  text.clear();
  for (;;) {
    int code = NextToken(text);
    if (code == stopToken || code == TOKEN_END) return code;
    collected += text;
  }
}

// ( tokens )   each token of the group becomes one entry; the outer
// parentheses are dropped.
bool TokenReader::ReadParenGroup(std::string& whiteSpace, std::vector<std::string>& tokens) {
  tokens.clear();
  std::string text;
  int code = SkipWhiteSpace(whiteSpace, text);
  if (code == TOKEN_END) return false;
  if (code != '(') {
    tokens.push_back(text);  // so that the caller can give it back
    return false;
  }
  int depth = 1;
  for (;;) {
    code = NextToken(text);
    if (code == TOKEN_END) return false;
    if (code == '(') {
      ++depth;
    } else if (code == ')' && --depth == 0) {
      break;
    }
    tokens.push_back(text);
  }
  if (tokens.empty()) tokens.emplace_back();
  return true;
}

bool TokenReader::SplitArguments(const std::vector<std::string>& tokens, std::vector<std::string>& arguments) {
  std::string current;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& entry = tokens[i];
    if (entry == "(" || entry == "[") {
      // A bracketed run is copied whole, so that its commas do not cut.
      const std::string close = entry == "(" ? ")" : "]";
      int depth = 0;
      for (;; ++i) {
        if (i == tokens.size()) return false;
        if (tokens[i] == entry) {
          ++depth;
        } else if (tokens[i] == close) {
          --depth;
        }
        current += tokens[i];
        if (depth == 0) break;
      }
    } else if (entry == ",") {
      arguments.push_back(current);
      current.clear();
    } else {
      current += entry;
    }
  }
  arguments.push_back(current);
  return true;
}

// super ( ... ) ;    or    this ( ... ) ;    at the start of a Java body
bool TokenReader::ReadConstructorCall(std::string& text) {
  ScannerState& s = scanner_.state;
  ScanSnapshot saved = scanner_.TakeSnapshot();
  std::string savedIndent = s.lineIndent;

  std::string w;
  std::string t;
  int code = SkipWhiteSpace(w, t);
  if (code == TOKEN_END) {
    // The blanks before the end are not lost: the caller reads them again.
    RollBack(w);
    s.lineIndent = savedIndent;
    scanner_.RestoreSnapshot(saved);
    return false;
  }
  if (t != "super" && t != "this") {
    RollBack(w + t);
    s.lineIndent = savedIndent;
    scanner_.RestoreSnapshot(saved);
    return false;
  }

  text = w + t;
  // The ';' that ends the call stands outside the braces and parentheses of
  // its arguments (a lambda's block, a switch expression's body).
  const int braceDepth = s.braceDepth;
  const int parenDepth = s.parenDepth;
  do {
    std::string c;
    std::string semicolon;
    code = ReadUntilToken(c, ';', semicolon);
    text += c;
    text += semicolon;
  } while (code != TOKEN_END && (s.braceDepth != braceDepth || s.parenDepth != parenDepth));
  // At the end of input the statement is kept as read; nothing follows it
  // that could be given back.
  if (code == TOKEN_END) return true;

  ScanSnapshot afterStatement = scanner_.TakeSnapshot();
  std::string w2;
  std::string t2;
  code = SkipWhiteSpace(w2, t2);
  text += w2;
  if (code == TOKEN_END) return true;
  afterStatement.lineNumber = s.lineNumber;
  // The indentation goes back with the first token, so that the lines the
  // caller inserts before it are indented like the body.
  RollBack(s.lineIndent + t2);
  scanner_.RestoreSnapshot(afterStatement);
  return true;
}

}  // namespace vrinst
