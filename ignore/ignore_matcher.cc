#include "ignore/ignore_matcher.h"

#include "lexer/token_codes.h"

namespace vrinst {

namespace {

// A carriage return is whitespace too, so that a rule that matches in a
// source with LF line ends also matches in one with CRLF line ends.
bool IsWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when the double quote just appended to `collected` is the quote of a
// character literal ('"' or '\"') and so opens no string literal.
bool QuoteInCharacterLiteral(const std::string& collected) {
  std::size_t n = collected.size();
  if (n >= 2 && collected[n - 2] == '\'') return true;
  return n >= 3 && collected[n - 2] == '\\' && collected[n - 3] == '\'';
}

}  // namespace

int IgnoreMatcher::MatchIgnoreRule(std::string& text) {
  const std::vector<IgnoreRule>* list = rules_.RulesFor(text);
  if (list == nullptr) return TOKEN_IDENTIFIER;

  const int startLine = scanner_.state.lineNumber;
  std::string collected;
  collected.reserve(1000);
  int current = 0;

  for (const IgnoreRule& rule : *list) {
    bool leadMatched = MatchLeadPattern(rule.leadPattern, current, collected);
    if (current == END_OF_INPUT) return EndOfInput(text, rule, collected, startLine);
    if (!leadMatched) {
      scanner_.PushBackText(collected);
      collected.clear();
      continue;
    }
    // From here on the rule cannot fail any more, except at the end of input.
    if (!rule.endPattern.empty()) {
      if (rule.untilEndOfLine) {
        ConsumeToEndOfLine(current, collected);
      } else {
        SearchEndPattern(rule.endPattern, current, collected);
      }
      if (current == END_OF_INPUT) return EndOfInput(text, rule, collected, startLine);
    }
    AccountFor(collected);
    text += collected;
    return TOKEN_VERBATIM;
  }
  return TOKEN_IDENTIFIER;
}

bool IgnoreMatcher::MatchLeadPattern(const std::string& pattern, int& current, std::string& collected) {
  bool skippedWhiteSpace = false;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    current = scanner_.ReadChar();
    if (current == END_OF_INPUT) return false;
    if (current == '/') {
      // Comments may stand anywhere between the pattern's characters.
      if (ReadLineComment(current, collected, skippedWhiteSpace)) continue;
      if (current == END_OF_INPUT) return false;
      if (ReadBlockComment(current, collected, skippedWhiteSpace)) continue;
      if (current == END_OF_INPUT) return false;
    }
    if (IsBlank(pattern[pos])) {
      // A blank run of the pattern stands for any whitespace run, also none.
      while (pos < pattern.size() && IsBlank(pattern[pos])) ++pos;
      ConsumeWhiteSpace(current, collected);
      if (current == END_OF_INPUT) return false;
      skippedWhiteSpace = true;
      continue;
    }
    collected.push_back(static_cast<char>(current));
    if (current != static_cast<unsigned char>(pattern[pos])) return false;
    skippedWhiteSpace = false;
    ++pos;
  }
  return true;
}

void IgnoreMatcher::ConsumeToEndOfLine(int& current, std::string& collected) {
  // The first newline outside comments and string literals: a block comment
  // that the line opens is passed through whole, and the line goes on after
  // its end (the rest of the comment is no code); a "/*" in a string or
  // after "//" opens none.  A string that the line ends is closed by it.
  for (;;) {
    current = scanner_.ReadChar();
    if (current == END_OF_INPUT) return;
    if (current == '/') {
      if (ReadLineComment(current, collected, false)) return;  // through its newline
      if (current == END_OF_INPUT) return;
      if (ReadBlockComment(current, collected, false)) continue;
      if (current == END_OF_INPUT) return;
    }
    collected.push_back(static_cast<char>(current));
    if (current == '\n') return;
    if (current == '"' && !QuoteInCharacterLiteral(collected)) {
      for (;;) {
        current = scanner_.ReadChar();
        if (current == END_OF_INPUT) return;
        collected.push_back(static_cast<char>(current));
        if (current == '\n') return;
        if (current == '"') break;
        if (current == '\\') {
          current = scanner_.ReadChar();
          if (current == END_OF_INPUT) return;
          collected.push_back(static_cast<char>(current));  // a backslash-newline goes on
        }
      }
    }
  }
}

void IgnoreMatcher::SearchEndPattern(const std::string& pattern, int& current, std::string& collected) {
  std::size_t pos = 0;
  bool partialMatch = true;
  bool skippedWhiteSpace = false;
  for (;;) {
    if (partialMatch && pos == pattern.size()) return;
    if (!partialMatch) pos = 0;
    current = scanner_.ReadChar();
    if (current == END_OF_INPUT) return;
    if (current == '/') {
      // A comment is consumed whole wherever it starts; inside a partial
      // match it does not break the match.
      if (ReadLineComment(current, collected, skippedWhiteSpace)) continue;
      if (current == END_OF_INPUT) return;
      if (ReadBlockComment(current, collected, skippedWhiteSpace)) continue;
      if (current == END_OF_INPUT) return;
    }
    if (IsBlank(pattern[pos]) && IsWhiteSpace(current)) {
      // Here a blank run needs at least one whitespace character.
      while (pos < pattern.size() && IsBlank(pattern[pos])) ++pos;
      ConsumeWhiteSpace(current, collected);
      if (current == END_OF_INPUT) return;
      skippedWhiteSpace = true;
      continue;
    }
    if (IsWhiteSpace(current)) {
      ConsumeWhiteSpace(current, collected);
      if (current == END_OF_INPUT) return;
      partialMatch = false;
      continue;
    }
    collected.push_back(static_cast<char>(current));
    if (current == static_cast<unsigned char>(pattern[pos])) {
      partialMatch = true;
      skippedWhiteSpace = false;
      ++pos;
      continue;
    }
    // The mismatching character is not tried again as the pattern's first.
    partialMatch = false;
    skippedWhiteSpace = false;
    if (current == '"' && !QuoteInCharacterLiteral(collected)) {
      ReadStringRest(current, collected);
      if (current == END_OF_INPUT) return;
    }
  }
}

bool IgnoreMatcher::ReadLineComment(int& current, std::string& collected, bool eatWhiteSpace) {
  int next = scanner_.ReadChar();
  if (next != '/') {
    if (next == END_OF_INPUT) {
      collected.push_back('/');  // nothing read may be lost
      current = END_OF_INPUT;
    } else {
      scanner_.PushBackChar(next);
    }
    return false;
  }
  collected.append("//");
  do {
    current = scanner_.ReadChar();
    if (current == END_OF_INPUT) return false;
    collected.push_back(static_cast<char>(current));
  } while (current != '\n');
  if (eatWhiteSpace) {
    current = scanner_.ReadChar();
    ConsumeWhiteSpace(current, collected);
    if (current == END_OF_INPUT) return false;
  }
  return true;
}

bool IgnoreMatcher::ReadBlockComment(int& current, std::string& collected, bool eatWhiteSpace) {
  int next = scanner_.ReadChar();
  if (next != '*') {
    if (next == END_OF_INPUT) {
      collected.push_back('/');
      current = END_OF_INPUT;
    } else {
      scanner_.PushBackChar(next);
    }
    return false;
  }
  collected.append("/*");
  // The star of the opening "/*" does not close the comment.
  bool afterStar = false;
  for (;;) {
    current = scanner_.ReadChar();
    if (current == END_OF_INPUT) return false;
    collected.push_back(static_cast<char>(current));
    if (current == '/' && afterStar) break;
    afterStar = current == '*';
  }
  if (eatWhiteSpace) {
    current = scanner_.ReadChar();
    ConsumeWhiteSpace(current, collected);
    if (current == END_OF_INPUT) return false;
  }
  return true;
}

void IgnoreMatcher::ReadStringRest(int& current, std::string& collected) {
  // A backslash escapes the next character, so "a\"b" goes on past the
  // escaped quote while "a\\" ends at its last quote.
  for (;;) {
    current = scanner_.ReadChar();
    if (current == END_OF_INPUT) return;
    collected.push_back(static_cast<char>(current));
    if (current == '"') return;
    if (current == '\\') {
      current = scanner_.ReadChar();
      if (current == END_OF_INPUT) return;
      collected.push_back(static_cast<char>(current));
    }
  }
}

void IgnoreMatcher::ConsumeWhiteSpace(int& current, std::string& collected) {
  while (IsWhiteSpace(current)) {
    collected.push_back(static_cast<char>(current));
    current = scanner_.ReadChar();
    if (current == END_OF_INPUT) return;
  }
  scanner_.PushBackChar(current);
}

void IgnoreMatcher::AccountFor(const std::string& consumed) {
  std::size_t lastNewline = consumed.rfind('\n');
  if (lastNewline == std::string::npos) return;
  scanner_.CountNewlines(consumed);
  scanner_.CaptureIndent();
  scanner_.CaptureIndent(std::string_view(consumed).substr(lastNewline + 1));
}

int IgnoreMatcher::EndOfInput(std::string& text, const IgnoreRule& rule, const std::string& collected,
                              int startLine) {
  if (!endReported_) {
    diagnostics_.ReportMessage(SEVERITY_WARNING, 1019, inputPath_, startLine,
                               "EOF reached while trying to match ignore code rule:\"" + text + rule.leadPattern +
                                   "=" + rule.endPattern + "\"");
    endReported_ = true;
  }
  // The rest of the file is the token's text: inside a look-ahead it
  // travels with the text read ahead and stays behind it when the look-ahead
  // gives it back.
  AccountFor(collected);
  text += collected;
  return TOKEN_VERBATIM;
}

}  // namespace vrinst
