// A hand-written longest-match scanner.  Each branch of ScanNormal decides
// between the rules that can start with the byte at hand; where two rules
// match the same length the earlier rule wins (keywords before identifiers,
// the class-literal rule before the single byte).
#include "lexer/scanner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "lexer/token_codes.h"

namespace vrinst {

namespace {

constexpr std::size_t kReadSize = 8192;
// Consumed input is dropped from the window once this much has piled up, so
// memory stays bounded by the longest token plus one refill.
constexpr std::size_t kCompactThreshold = 64 * 1024;
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

struct Keyword {
  std::string_view word;
  int code[3];  // C, C++, Java
};

constexpr int ID = TOKEN_IDENTIFIER;
constexpr int TW = TOKEN_TYPE_WORD;

// Java has none of the words of C and C++ that it does not reserve itself
// (namespace, struct, extern, operator, ...): there they are names, such as
// a field's:  return namespace;
constexpr Keyword kKeywords[] = {
    {"void", {TW, TW, TW}},
    {"int", {TW, TW, TW}},
    {"float", {TW, TW, TW}},
    {"char", {TW, TW, TW}},
    {"double", {TW, TW, TW}},
    {"long", {TW, TW, TW}},
    {"unsigned", {TW, TW, ID}},
    {"signed", {TW, TW, ID}},
    {"short", {TW, TW, TW}},
    {"bool", {ID, TW, ID}},
    {"const", {TW, TW, TW}},
    {"register", {TW, TW, ID}},
    {"private", {ID, TW, TW}},
    {"public", {ID, TW, TW}},
    {"protected", {ID, TW, TW}},
    {"virtual", {ID, TW, ID}},
    {"friend", {ID, TW, ID}},
    {"inline", {ID, TW, ID}},
    {"template", {ID, TOKEN_TEMPLATE, ID}},
    {"typedef", {TW, TW, ID}},
    {"sizeof", {TW, TW, ID}},
    {"enum", {TW, TW, ID}},
    {"if", {TOKEN_IF, TOKEN_IF, TOKEN_IF}},
    {"else", {TOKEN_ELSE, TOKEN_ELSE, TOKEN_ELSE}},
    {"continue", {TOKEN_CONTINUE, TOKEN_CONTINUE, TOKEN_CONTINUE}},
    {"try", {ID, TOKEN_TRY, TOKEN_TRY}},
    {"throw", {ID, TOKEN_THROW, TOKEN_THROW}},
    {"while", {TOKEN_WHILE, TOKEN_WHILE, TOKEN_WHILE}},
    {"switch", {TOKEN_SWITCH, TOKEN_SWITCH, TOKEN_SWITCH}},
    {"case", {TOKEN_CASE, TOKEN_CASE, TOKEN_CASE}},
    {"do", {TOKEN_DO, TOKEN_DO, TOKEN_DO}},
    {"goto", {TOKEN_GOTO, TOKEN_GOTO, TOKEN_GOTO}},
    {"break", {TOKEN_BREAK, TOKEN_BREAK, TOKEN_BREAK}},
    {"return", {TOKEN_RETURN, TOKEN_RETURN, TOKEN_RETURN}},
    {"for", {TOKEN_FOR, TOKEN_FOR, TOKEN_FOR}},
    {"default", {TOKEN_DEFAULT, TOKEN_DEFAULT, TOKEN_DEFAULT}},
    {"extern", {TOKEN_EXTERN, TOKEN_EXTERN, ID}},
    {"static", {TOKEN_STATIC, TOKEN_STATIC, TOKEN_STATIC}},
    {"namespace", {ID, TOKEN_NAMESPACE, ID}},
    {"struct", {TOKEN_STRUCT, TOKEN_STRUCT, ID}},
    {"class", {ID, TOKEN_CLASS, TOKEN_CLASS}},
    {"catch", {ID, TOKEN_CATCH, TOKEN_CATCH}},
    {"finally", {ID, ID, TOKEN_FINALLY}},
    {"synchronized", {ID, ID, TOKEN_SYNCHRONIZED}},
    {"package", {ID, ID, TOKEN_PACKAGE}},
    {"union", {ID, TOKEN_UNION, ID}},
    {"operator", {ID, TOKEN_OPERATOR, ID}},
};

// Keywords grouped by first letter: a lookup compares a handful of words.
struct KeywordIndex {
  std::array<std::array<unsigned char, 8>, 26> entries{};
  std::array<unsigned char, 26> counts{};
  constexpr KeywordIndex() {
    for (unsigned char i = 0; i < std::size(kKeywords); ++i) {
      int letter = kKeywords[i].word[0] - 'a';
      entries[letter][counts[letter]++] = i;
    }
  }
};
constexpr KeywordIndex kKeywordIndex;

const Keyword* FindKeyword(std::string_view word) {
  if (word.size() < 2 || word.size() > 12 || word[0] < 'a' || word[0] > 'z') return nullptr;
  int letter = word[0] - 'a';
  for (unsigned char k = 0; k < kKeywordIndex.counts[letter]; ++k) {
    const Keyword& keyword = kKeywords[kKeywordIndex.entries[letter][k]];
    if (keyword.word == word) return &keyword;
  }
  return nullptr;
}

constexpr std::array<bool, 256> MakeIdentifierTable() {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  table['_'] = true;
  table['$'] = true;
  return table;
}
constexpr std::array<bool, 256> kIdentifierChar = MakeIdentifierTable();

constexpr std::array<bool, 256> MakeBlankTable() {
  std::array<bool, 256> table{};
  table[' '] = true;
  table['\t'] = true;
  return table;
}
constexpr std::array<bool, 256> kBlankChar = MakeBlankTable();

inline bool IsIdentifierChar(int c) { return c >= 0 && kIdentifierChar[c]; }

// The identifier pattern ~?(::)?I(::)?~?I*(::)?~?I* as a list of elements.
enum Element { OPTIONAL_TILDE, OPTIONAL_COLONS, ONE_CHAR, CHAR_RUN };
constexpr Element kIdentifierPattern[] = {OPTIONAL_TILDE,  OPTIONAL_COLONS, ONE_CHAR,
                                          OPTIONAL_COLONS, OPTIONAL_TILDE,  CHAR_RUN,
                                          OPTIONAL_COLONS, OPTIONAL_TILDE,  CHAR_RUN};
constexpr int kIdentifierElements = static_cast<int>(std::size(kIdentifierPattern));

}  // namespace

Scanner::Scanner(int language) : language_(language) {}

void Scanner::SetInput(InputSource* input) {
  input_ = input;
  text_ = {};
  window_.clear();
  position_ = 0;
  inputEnded_ = false;
  atInputStart_ = true;
}

void Scanner::SetInputText(std::string_view text) {
  input_ = nullptr;
  text_ = {};
  window_.assign(text);
  window_.push_back('\n');
  position_ = 0;
  inputEnded_ = true;
  atInputStart_ = true;
}

// ---------------------------------------------------------------------------
// The character window.

bool Scanner::Refill() {
  if (inputEnded_ || input_ == nullptr) return false;
  if (position_ >= kCompactThreshold) {
    window_.erase(0, position_);
    position_ = 0;
  }
  std::size_t old = window_.size();
  window_.resize(old + kReadSize);
  long n = input_->Read(window_.data() + old, kReadSize);
  if (n < 0) {
    window_.resize(old);
    throw FatalScannerError("input in flex scanner failed");
  }
  window_.resize(old + static_cast<std::size_t>(n));
  if (n == 0) {
    // Every file ends with exactly one added newline; the refill after it
    // reports the end.
    window_.push_back('\n');
    inputEnded_ = true;
  }
  return true;
}

int Scanner::Peek(std::size_t offset) {
  while (position_ + offset >= window_.size()) {
    if (!Refill()) return -1;
  }
  return static_cast<unsigned char>(window_[position_ + offset]);
}

void Scanner::Advance(std::size_t count) { position_ += count; }

std::size_t Scanner::RunEnd(std::size_t from, const std::array<bool, 256>& member) {
  std::size_t offset = from;
  for (;;) {
    const char* base = window_.data() + position_;
    std::size_t available = window_.size() - position_;
    while (offset < available && member[static_cast<unsigned char>(base[offset])]) ++offset;
    if (offset < available || !Refill()) return offset;
  }
}

void Scanner::MakeFrontRoom(std::size_t count) {
  if (position_ >= count) return;
  // Grow in proportion to the window so that giving back a long text one
  // character at a time stays linear.
  std::size_t grow = count - position_ + std::max<std::size_t>(256, window_.size());
  window_.insert(0, grow, '\0');
  position_ += grow;
}

std::size_t Scanner::FindNewline(std::size_t from) {
  std::size_t offset = from;
  for (;;) {
    std::size_t available = window_.size() - position_;
    if (offset < available) {
      const char* base = window_.data() + position_;
      const void* hit = std::memchr(base + offset, '\n', available - offset);
      if (hit != nullptr) return static_cast<std::size_t>(static_cast<const char*>(hit) - base);
      offset = available;
    }
    if (!Refill()) return kNotFound;
  }
}

// The offset of the first carriage return from `from` up to `end`, which
// lies in the window; `end` when there is none.
std::size_t Scanner::FindCarriageReturn(std::size_t from, std::size_t end) const {
  const char* base = window_.data() + position_;
  const void* hit = std::memchr(base + from, '\r', end - from);
  return hit == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(hit) - base);
}

void Scanner::Take(std::size_t length) {
  text_ = std::string_view(window_.data() + position_, length);
  position_ += length;
}

int Scanner::ReadChar() {
  int c = Peek(0);
  if (c >= 0) ++position_;
  return c;
}

int Scanner::PeekPastBlanks() { return Peek(RunEnd(0, kBlankChar)); }

void Scanner::PushBackChar(int c) {
  if (c < 0) return;
  MakeFrontRoom(1);
  window_[--position_] = static_cast<char>(c);
}

void Scanner::PushBackText(std::string_view text) {
  if (text.empty()) return;
  MakeFrontRoom(text.size());
  position_ -= text.size();
  std::memcpy(window_.data() + position_, text.data(), text.size());
}

// ---------------------------------------------------------------------------
// Counters and texts.

void Scanner::CountNewlines(std::string_view text) {
  state.lineNumber += CountLineEnds(text);
}

int Scanner::CountLineEnds(std::string_view text) const {
  int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (language_ == LANGUAGE_JAVA) {
    // A carriage return that no line feed follows ends a line in Java.
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1)) {
      if (i + 1 == text.size() || text[i + 1] != '\n') ++lines;
    }
  }
  return lines;
}

void Scanner::CaptureIndent() { state.lineIndent.clear(); }

void Scanner::CaptureIndent(std::string_view text) {
  if (!state.lineIndent.empty()) return;
  std::size_t n = 0;
  while (n < text.size() && (text[n] == ' ' || text[n] == '\t')) ++n;
  state.lineIndent.append(text.data(), n);
}

// ---------------------------------------------------------------------------
// Tokens.

int Scanner::ScanToken() { return state.directiveState ? ScanDirective() : ScanNormal(); }

int Scanner::EndOfInput() {
  text_ = {};
  // Nothing is left unread: release the window (a long literal may have
  // grown it); the input stays at its end until the next SetInput.
  if (window_.capacity() > 4 * kCompactThreshold) {
    std::string().swap(window_);
  } else {
    window_.clear();
  }
  position_ = 0;
  return TOKEN_END;
}

int Scanner::SingleByte(int c) {
  Take(1);
  if (c == 0) return TOKEN_VERBATIM;  // code 0 would end the file early
  return static_cast<signed char>(static_cast<unsigned char>(c));
}

int Scanner::ScanNormal() {
  if (atInputStart_) {
    atInputStart_ = false;
    // A UTF-8 byte order mark is a blank of its own, so that it stays the
    // copy's first bytes and the first token keeps its code:  <BOM>package p;
    if (Peek(0) == 0xEF && Peek(1) == 0xBB && Peek(2) == 0xBF) {
      Take(3);
      return TOKEN_BLANK;
    }
  }
  for (;;) {
    int c = Peek(0);
    if (c < 0) return EndOfInput();
    switch (c) {
      case '\r':
        // Java: a blank of its own, since the copy keeps Java's bytes (its
        // lines are javac's); alone it is a line terminator, which javac
        // counts.  In C and C++ it is dropped.
        if (language_ == LANGUAGE_JAVA) {
          bool alone = Peek(1) != '\n';
          Take(1);
          if (alone) {
            ++state.lineNumber;
            CaptureIndent();
          }
          return TOKEN_BLANK;
        }
        ++position_;
        continue;
      case '\n':
        Take(1);
        ++state.lineNumber;
        CaptureIndent();
        return TOKEN_BLANK;
      case ' ':
      case '\t': {
        Take(RunEnd(1, kBlankChar));
        CaptureIndent(text_);
        return TOKEN_BLANK;
      }
      case '?':
        // The trigraphs (not in Java, which has none).
        if (Peek(1) == '?' && language_ != LANGUAGE_JAVA) {
          switch (Peek(2)) {
            case '=':
              return ReadDirectiveLead(3);
            case '(':
              Take(3);
              return '[';
            case '/':
              Take(3);
              return '\\';
            case ')':
              Take(3);
              return ']';
            case '\'':
              Take(3);
              return '^';
            case '!':
              Take(3);
              return '|';
            case '<':
              Take(3);
              ++state.braceDepth;
              return '{';
            case '>':
              Take(3);
              --state.braceDepth;
              return '}';
            case '-':
              Take(3);
              return '~';
            default:
              break;
          }
        }
        return SingleByte(c);
      // The digraphs (not in Java, which has none):  %: %> <: <% :>
      case '%':
        if (language_ == LANGUAGE_JAVA) return SingleByte(c);
        switch (Peek(1)) {
          case ':':
            return ReadDirectiveLead(2);
          case '>':
            Take(2);
            --state.braceDepth;
            return '}';
          default:
            return SingleByte(c);
        }
      case '<':
        if (language_ == LANGUAGE_JAVA) return SingleByte(c);
        switch (Peek(1)) {
          case ':':
            Take(2);
            return '[';
          case '%':
            Take(2);
            ++state.braceDepth;
            return '{';
          default:
            return SingleByte(c);
        }
      case ':': {
        int d = Peek(1);
        if (d == '>' && language_ != LANGUAGE_JAVA) {
          Take(2);
          return ']';
        }
        if (d == ':') {
          std::size_t n = MatchIdentifier();
          if (n > 0) return ScanIdentifier(n);
        }
        return SingleByte(c);
      }
      case '~': {
        std::size_t n = MatchIdentifier();
        if (n > 0) return ScanIdentifier(n);
        return SingleByte(c);
      }
      case '#':
        return ReadDirectiveLead(1);
      case '/': {
        int d = Peek(1);
        if (d == '/') {
          std::size_t newline = FindNewline(2);
          if (newline == kNotFound) return SingleByte(c);
          if (language_ == LANGUAGE_JAVA) {
            // Java's line comment ends at a lone carriage return too.
            std::size_t carriageReturn = FindCarriageReturn(2, newline);
            if (carriageReturn + 1 < newline) newline = carriageReturn;
          }
          Take(newline + 1);
          ++state.lineNumber;
          CaptureIndent();
          return TOKEN_BLANK;
        }
        if (d == '*') return ScanBlockComment();
        return SingleByte(c);
      }
      case '(':
        ++state.parenDepth;
        return SingleByte(c);
      case ')':
        --state.parenDepth;
        return SingleByte(c);
      case '{':
        ++state.braceDepth;
        return SingleByte(c);
      case '}':
        --state.braceDepth;
        return SingleByte(c);
      case '.':
        // ".class" followed by a character that cannot continue the word:
        // only the "." is taken and "class" is scanned next, in Java as an
        // identifier.  "$" continues the word too, so that ".class$" (which
        // scans as the identifier class$) leaves no flag behind for the next
        // real class keyword.
        if (Peek(1) == 'c' && Peek(2) == 'l' && Peek(3) == 'a' && Peek(4) == 's' && Peek(5) == 's') {
          int after = Peek(6);
          if (after >= 0 && !IsIdentifierChar(after) && language_ == LANGUAGE_JAVA) state.classLiteralPending = true;
        }
        return SingleByte(c);
      case '\'': {
        std::size_t n = MatchQuoted('\'', false);
        if (n == 0) return SingleByte(c);
        Take(n);
        CountNewlines(text_);
        return TOKEN_CHARACTER;
      }
      case '"': {
        std::size_t n = MatchQuoted('"', true);
        if (n == 0) return SingleByte(c);
        Take(n);
        CountNewlines(text_);
        return TOKEN_STRING;
      }
      default:
        if (kIdentifierChar[c]) return ScanIdentifier(MatchIdentifier());
        return SingleByte(c);
    }
  }
}

std::size_t Scanner::MatchIdentifier() {
  std::size_t n = MatchIdentifierPattern();
  // Digit separators of C++14 and C23 (1'000'000, 0xFFFF'FFFFu): in C and
  // C++ a quote inside a number, between identifier characters, belongs to
  // it.  Taken for a character literal, it would swallow the code up to the
  // next quote.
  int first = Peek(0);
  if (n > 0 && language_ != LANGUAGE_JAVA && first >= '0' && first <= '9') {
    while (Peek(n) == '\'' && IsIdentifierChar(Peek(n + 1))) {
      n += 2;
      while (IsIdentifierChar(Peek(n))) ++n;
    }
  }
  return n;
}

std::size_t Scanner::MatchIdentifierPattern() {
  // Fast path: a plain run of identifier characters not followed by a joint.
  if (IsIdentifierChar(Peek(0))) {
    std::size_t n = RunEnd(1, kIdentifierChar);
    int d = Peek(n);
    if (d != ':' && d != '~') return n;
  }
  long end = LongestIdentifierEnd(0, 0);
  return end < 0 ? 0 : static_cast<std::size_t>(end);
}

// Longest end of the identifier pattern from element `element` on, with the
// text matched so far ending at `at`; -1 when no match.  Only the optional
// joints branch; a run of identifier characters is always taken whole, since
// nothing but another run could continue with such a character.
long Scanner::LongestIdentifierEnd(int element, std::size_t at) {
  if (element == kIdentifierElements) return static_cast<long>(at);
  switch (kIdentifierPattern[element]) {
    case OPTIONAL_TILDE: {
      long with = Peek(at) == '~' ? LongestIdentifierEnd(element + 1, at + 1) : -1;
      return std::max(with, LongestIdentifierEnd(element + 1, at));
    }
    case OPTIONAL_COLONS: {
      long with = (Peek(at) == ':' && Peek(at + 1) == ':') ? LongestIdentifierEnd(element + 1, at + 2) : -1;
      return std::max(with, LongestIdentifierEnd(element + 1, at));
    }
    case ONE_CHAR:
      return IsIdentifierChar(Peek(at)) ? LongestIdentifierEnd(element + 1, at + 1) : -1;
    case CHAR_RUN:
      return LongestIdentifierEnd(element + 1, RunEnd(at, kIdentifierChar));
  }
  return -1;
}

int Scanner::ScanIdentifier(std::size_t length) {
  Take(length);
  const Keyword* keyword = FindKeyword(text_);
  if (keyword == nullptr) return TOKEN_IDENTIFIER;
  int language = language_ >= LANGUAGE_C && language_ <= LANGUAGE_JAVA ? language_ : LANGUAGE_CPP;
  int code = keyword->code[language];
  if (code == TOKEN_CLASS && language == LANGUAGE_JAVA && state.classLiteralPending) {
    state.classLiteralPending = false;
    return TOKEN_IDENTIFIER;
  }
  return code;
}

// Length of the literal that starts with `quote` at the current position, or
// 0 when it is not closed.  A backslash escapes the next character; before a
// newline it does so only in string literals.
std::size_t Scanner::MatchQuoted(int quote, bool escapedNewline) {
  std::size_t n = 1;
  for (;;) {
    int c = Peek(n);
    if (c < 0) return 0;
    if (c == quote) return n + 1;
    if (c == '\\') {
      int d = Peek(n + 1);
      if (d < 0 || (d == '\n' && !escapedNewline)) return 0;
      n += 2;
    } else {
      ++n;
    }
  }
}

std::size_t Scanner::FindCommentEnd() {
  // The '*' of the end may be the first character after the opening "/*".
  std::size_t offset = 3;
  for (;;) {
    std::size_t available = window_.size() - position_;
    if (offset < available) {
      const char* base = window_.data() + position_;
      const char* hit = static_cast<const char*>(std::memchr(base + offset, '/', available - offset));
      if (hit != nullptr) {
        std::size_t slash = static_cast<std::size_t>(hit - base);
        if (base[slash - 1] == '*') return slash - 1;
        offset = slash + 1;
        continue;
      }
      offset = available;
    }
    // A refill keeps the comment's start at position_: the offsets hold.
    if (!Refill()) return kNotFound;
  }
}

int Scanner::ScanBlockComment() {
  std::size_t end = FindCommentEnd();
  // A comment that the input ends takes the rest of it.
  Take(end == kNotFound ? window_.size() - position_ : end + 2);
  CountNewlines(text_);
  return TOKEN_BLANK;
}

int Scanner::ReadDirectiveLead(std::size_t leadLength) {
  state.directiveState = true;
  leadText_.assign(window_, position_, leadLength);
  position_ += leadLength;
  for (;;) {
    int c = ReadChar();
    if (c == ' ' || c == '\t') {
      leadText_.push_back(static_cast<char>(c));
      continue;
    }
    if (c == '/') {
      int d = ReadChar();
      if (d != '*') {
        PushBackChar(d);
        PushBackChar('/');
        break;
      }
      // The comment is the lead's, to its end, over lines too: the
      // preprocessor removes comments before it reads directives
      // (# /* ... on the next lines ... */ define X).
      leadText_.append("/*");
      bool star = false;
      for (;;) {
        int e = ReadChar();
        if (e < 0) break;
        leadText_.push_back(static_cast<char>(e));
        if (star && e == '/') break;
        star = e == '*';
      }
      continue;
    }
    PushBackChar(c);  // nothing at the end of the input
    break;
  }
  text_ = leadText_;
  CountNewlines(text_);
  if (client_ != nullptr) client_->EnsureFileBeginning();
  return TOKEN_BLANK;
}

// ---------------------------------------------------------------------------
// The directive state: the word after a directive lead.

bool Scanner::WordAhead(std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Peek(i) != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// True when the line from `start` to the newline at `newline` ends with a
// backslash followed only by spaces and tabs.
bool Scanner::IsContinuedLine(std::size_t start, std::size_t newline) {
  std::size_t k = newline;
  while (k > start && (window_[position_ + k - 1] == ' ' || window_[position_ + k - 1] == '\t')) --k;
  return k > start && window_[position_ + k - 1] == '\\';
}

// The offset of the newline that ends the directive line at `position_`, or
// kNotFound when the input ends first.  A line that ends with a backslash
// (and blanks) goes on in the next line, as long as a whole next line
// exists: the preprocessor joins such lines before it reads any directive,
// #if and #elif included.  It removes comments before it reads directives
// too, so a block comment opened on the line takes the line on to the line
// of its end (#else /* ... on the next lines ... */); a "/*" inside a
// literal or a line comment opens none.  A literal that the line ends is
// closed by it, and a quote inside a number separates digits (1'000).
std::size_t Scanner::DirectiveLineEnd() {
  std::size_t lineStart = 0;
  int quote = 0;
  bool lineComment = false;
  bool number = false;
  int previous = 0;
  for (std::size_t i = 0;; ++i) {
    int c = Peek(i);
    if (c < 0) return kNotFound;
    if (c == '\n') {
      if (IsContinuedLine(lineStart, i) && FindNewline(i + 1) != kNotFound) {
        lineStart = i + 1;
        continue;
      }
      return i;
    }
    bool nameChar = std::isalnum(c) || c == '_';
    if (lineComment) {
      // (up to the line's end)
    } else if (quote != 0) {
      if (c == '\\' && Peek(i + 1) != '\n') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '/' && Peek(i + 1) == '/') {
      lineComment = true;
    } else if (c == '/' && Peek(i + 1) == '*') {
      std::size_t j = i + 2;
      for (int d = Peek(j); !(d == '*' && Peek(j + 1) == '/'); d = Peek(++j)) {
        if (d < 0) return kNotFound;
      }
      i = j + 1;
      c = ' ';
      nameChar = false;
    } else if ((c == '"' || c == '\'') && !(c == '\'' && number)) {
      quote = c;
    }
    number = number ? nameChar || c == '.' || c == '\'' : std::isdigit(c) && !std::isalnum(previous) && previous != '_';
    previous = c;
  }
}

int Scanner::FinishDirectiveLine(std::size_t length, int code, bool echo, bool textFirst) {
  Take(length);
  CountNewlines(text_);
  state.directiveState = false;
  if (client_ != nullptr && !echo) {
    if (state.captureMode) {
      client_->NoteCapturedDirective(code);
    } else {
      client_->TrackPreprocessorDirective(code);
    }
  } else if (client_ != nullptr && !state.captureMode && !state.directivesInText) {
    client_->EchoDirective(text_, textFirst);
  }
  return code;
}

int Scanner::ScanDirective() {
  int c = Peek(0);
  if (c < 0) return EndOfInput();  // the directive state carries over

  if (c == 'e' && WordAhead("endif")) {
    Take(5);
    state.directiveState = false;
    if (client_ != nullptr) {
      if (state.captureMode) {
        client_->NoteCapturedDirective(TOKEN_PP_ENDIF);
      } else {
        client_->TrackPreprocessorDirective(TOKEN_PP_ENDIF);
      }
    }
    return TOKEN_PP_ENDIF;
  }

  std::size_t lineEnd = DirectiveLineEnd();
  if (lineEnd != kNotFound) {
    std::size_t length = lineEnd + 1;
    switch (c) {
      case 'i':
        if (WordAhead("include")) return FinishDirectiveLine(length, TOKEN_DIRECTIVE, true, true);
        if (WordAhead("if")) return FinishDirectiveLine(length, TOKEN_PP_IF, false, false);
        if (WordAhead("import")) return FinishDirectiveLine(length, TOKEN_DIRECTIVE, true, false);
        break;
      case 'e':
        if (WordAhead("else")) return FinishDirectiveLine(length, TOKEN_PP_ELSE, false, false);
        if (WordAhead("elif")) return FinishDirectiveLine(length, TOKEN_PP_ELIF, false, false);
        if (WordAhead("error")) return FinishDirectiveLine(length, TOKEN_DIRECTIVE, true, false);
        break;
      case 'u':
        if (WordAhead("undef")) return FinishDirectiveLine(length, TOKEN_DIRECTIVE, true, false);
        break;
      case 'p':
        if (WordAhead("pragma")) return FinishDirectiveLine(length, TOKEN_DIRECTIVE, true, false);
        break;
      case 'd':
        if (WordAhead("define")) return FinishDirectiveLine(length, TOKEN_DIRECTIVE, true, false);
        break;
      default:
        break;
    }
    // Any other directive (#line, #warning, a line marker, the null
    // directive): the rest of the line is copied like #undef.
    return FinishDirectiveLine(length, TOKEN_DIRECTIVE, true, false);
  }
  // No newline before the end (only possible after the added one has been
  // read): the rest of the input is the directive's text.
  return FinishDirectiveLine(window_.size() - position_, TOKEN_DIRECTIVE, true, false);
}

}  // namespace vrinst
