// The condition splitter.  The scanner cuts the text into its tokens (so
// literals, comments, trigraphs, digraphs and digit separators are read as
// the instrumenter reads them everywhere else); raw strings and Java text
// blocks, which the scanner leaves to the engine's look-ahead, are taken
// whole here.  Punctuators are then joined into operators, brackets paired,
// and the decision parsed by precedence:
//   or    := and ('||' and)*
//   and   := unary ('&&' unary)*
//   unary := '!' unary | '(' or ')' | operand
// where an operand is everything up to the next && or || of its level.
// Whatever binds looser than && and || (?:, an assignment, a comma) makes
// its level one operand; whatever the parser cannot be sure of makes the
// whole text one condition.
#include "lexer/condition_split.h"

#include <array>
#include <span>

#include "lexer/token_codes.h"

namespace vrinst {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Parentheses and negations nested deeper than this make the text one
// condition, so that no text can exhaust the stack.
constexpr int kMaxNesting = 200;
// A template argument list is looked for this many tokens ahead at most.
constexpr std::size_t kMaxTemplateTokens = 512;

// What a token is to the parser.
enum Kind : unsigned char {
  kOther,    // neither an operand nor a binary operator: keywords, ~, ., ::, ->
  kOperand,  // a name, a number or a literal: ends an operand
  kOpen,     // ( [ {
  kClose,    // ) ] }
  kAnd,      // && and
  kOr,       // || or
  kNot,      // ! not
  kLow,      // binds looser than && and ||: ?, :, a comma, an assignment, Java's ->
  kBinary,   // a binary operator between && and the unary ones, or its unary twin (+ - * &)
  kIncDec,   // ++ --
};

// Codes of the operators joined from several punctuator tokens.
enum : int {
  OP_AND_AND = 1001,
  OP_OR_OR,
  OP_SHIFT_RIGHT,     // >> (closes two template argument lists)
  OP_SHIFT_RIGHT_3,   // >>> (Java: closes three)
  OP_ELLIPSIS,
  OP_OTHER,           // any other operator of two characters or more
};

struct Token {
  int code;
  Kind kind;
  std::size_t begin;
  std::size_t end;
  std::size_t partner = kNone;  // of a bracket: the index of its mate
};

constexpr unsigned kC = 1, kCpp = 2, kJava = 4, kAll = 7;

struct Operator {
  std::string_view text;
  unsigned languages;
  int code;
  Kind kind;
};

// Longest first: the first that matches is the longest.
constexpr Operator kOperators[] = {
    {">>>=", kJava, OP_OTHER, kLow},
    {"<<=", kAll, OP_OTHER, kLow},
    {">>=", kAll, OP_OTHER, kLow},
    {"<=>", kCpp, OP_OTHER, kBinary},
    {">>>", kJava, OP_SHIFT_RIGHT_3, kBinary},
    {"->*", kCpp, OP_OTHER, kBinary},
    {"...", kAll, OP_ELLIPSIS, kOther},
    {"&&", kAll, OP_AND_AND, kAnd},
    {"||", kAll, OP_OR_OR, kOr},
    {"==", kAll, OP_OTHER, kBinary},
    {"!=", kAll, OP_OTHER, kBinary},
    {"<=", kAll, OP_OTHER, kBinary},
    {">=", kAll, OP_OTHER, kBinary},
    {"+=", kAll, OP_OTHER, kLow},
    {"-=", kAll, OP_OTHER, kLow},
    {"*=", kAll, OP_OTHER, kLow},
    {"/=", kAll, OP_OTHER, kLow},
    {"%=", kAll, OP_OTHER, kLow},
    {"&=", kAll, OP_OTHER, kLow},
    {"|=", kAll, OP_OTHER, kLow},
    {"^=", kAll, OP_OTHER, kLow},
    {"<<", kAll, OP_OTHER, kBinary},
    {">>", kAll, OP_SHIFT_RIGHT, kBinary},
    {"++", kAll, OP_OTHER, kIncDec},
    {"--", kAll, OP_OTHER, kIncDec},
    {"->", kC | kCpp, OP_OTHER, kOther},
    {"->", kJava, OP_OTHER, kLow},  // a lambda's arrow
    {".*", kCpp, OP_OTHER, kBinary},
    {"::", kAll, OP_OTHER, kOther},
};

constexpr std::string_view kOperatorChars = "+-*/%<>=!&|^~?:.,";

// The words of C++'s alternative tokens (C's <iso646.h> macros).
struct Word {
  std::string_view text;
  Kind kind;
};
constexpr Word kAlternativeWords[] = {
    {"and", kAnd},        {"or", kOr},         {"not", kNot},      {"and_eq", kLow},
    {"or_eq", kLow},      {"xor_eq", kLow},    {"bitand", kBinary}, {"bitor", kBinary},
    {"xor", kBinary},     {"not_eq", kBinary}, {"compl", kOther},
};

// Words that never end an operand (after them a * or & is unary).
constexpr std::string_view kPrefixWords[] = {"new", "delete", "co_await", "co_yield", "throw", "typeid"};

unsigned LanguageBit(int language) {
  return language == LANGUAGE_JAVA ? kJava : language == LANGUAGE_C ? kC : kCpp;
}

// The end of the raw string whose opening quote is at `quote`, or kNone.
std::size_t RawStringEnd(std::string_view text, std::size_t quote) {
  std::size_t open = text.find('(', quote + 1);
  if (open == std::string_view::npos || open - quote - 1 > 16) return kNone;
  std::string_view delimiter = text.substr(quote + 1, open - quote - 1);
  if (delimiter.find_first_of(" \t\n\r\\)\"") != std::string_view::npos) return kNone;
  std::string closing = ")";
  closing.append(delimiter);
  closing += '"';
  std::size_t close = text.find(closing, open + 1);
  return close == std::string_view::npos ? kNone : close + closing.size();
}

// The end of the Java text block whose opening """ is at `start`, or kNone.
std::size_t TextBlockEnd(std::string_view text, std::size_t start) {
  for (std::size_t i = start + 3; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"' && text.compare(i, 3, "\"\"\"") == 0) {
      return i + 3;
    }
  }
  return kNone;
}

bool IsRawPrefix(std::string_view word) {
  return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
}

bool IsSinglePunctuator(const Token& token, std::string_view text) {
  return token.end - token.begin >= 1 && token.code > 0 && token.code < 128 &&
         kOperatorChars.find(static_cast<char>(token.code)) != std::string_view::npos &&
         (token.end - token.begin == 1 || text[token.begin] == '?');  // a trigraph
}

// A node of the decision's tree.
struct Node {
  char op;  // 'k' a condition, '!', '&', '|'
  int left;
  int right;  // for a condition: its number from 0
};

constexpr std::size_t kUnknown = static_cast<std::size_t>(-2);

// Reads the decision of one text.
class DecisionParser {
 public:
  DecisionParser(int language, std::string_view text, std::vector<Token>& tokens,
                 std::vector<std::size_t>& templateClose, std::vector<Node>& nodes,
                 std::vector<std::pair<std::size_t, std::size_t>>& leaves)
      : language_(language), text_(text), tokens_(tokens), templateClose_(templateClose), nodes_(nodes),
        leaves_(leaves) {
    templateClose_.assign(tokens.size(), kUnknown);
    nodes_.clear();
    leaves_.clear();
  }

  /// The structure of the decision; false when it is one condition or
  /// unsure.  The conditions are then in `leaves`.
  bool Parse(std::string& structure) {
    int root = ParseOr(0, tokens_.size(), 0);
    if (root < 0 || leaves_.size() < 2) return false;
    structure.clear();
    Write(root, structure);
    return true;
  }

 private:
  // Results of the parse functions besides a node.
  static constexpr int kUnsure = -1;
  static constexpr int kNoDecision = -2;  // the level is one operand

  int ParseOr(std::size_t lo, std::size_t hi, int nesting) {
    if (nesting > kMaxNesting || lo >= hi) return kUnsure;
    for (std::size_t i = lo; i < hi; i = Step(i)) {
      if (tokens_[i].kind == kLow) return kNoDecision;
    }
    std::size_t at = lo;
    int node = ParseAnd(at, hi, nesting);
    while (node >= 0 && at < hi && tokens_[at].kind == kOr) {
      int right = ParseAnd(++at, hi, nesting);
      node = right < 0 ? right : Make('|', node, right);
    }
    return node;
  }

  int ParseAnd(std::size_t& at, std::size_t hi, int nesting) {
    int node = ParseUnary(at, hi, nesting);
    while (node >= 0 && at < hi && tokens_[at].kind == kAnd) {
      int right = ParseUnary(++at, hi, nesting);
      node = right < 0 ? right : Make('&', node, right);
    }
    return node;
  }

  int ParseUnary(std::size_t& at, std::size_t hi, int nesting) {
    if (nesting > kMaxNesting) return kUnsure;
    std::size_t end = OperandEnd(at, hi);
    if (end == at) return kUnsure;  // an operand left empty
    const Token& first = tokens_[at];
    if (first.kind == kNot && !HasBinaryOperator(at + 1, end)) {
      int operand = ParseUnary(++at, hi, nesting + 1);
      return operand < 0 ? operand : Make('!', operand, 0);
    }
    std::size_t start = at;
    at = end;
    // A parenthesised operand (not a cast, not a call) is a decision of its
    // own; a statement expression ({ ... }) keeps its parentheses.
    if (first.code == '(' && first.partner + 1 == end && tokens_[start + 1].code != '{') {
      std::size_t close = first.partner;
      if (close == start + 1) return kUnsure;
      int inner = ParseOr(start + 1, close, nesting + 1);
      return inner == kNoDecision ? Leaf(start + 1, close) : inner;
    }
    return Leaf(start, end);
  }

  // The index after the operand that starts at `at`: the next && or || of
  // the level, or `hi`.
  std::size_t OperandEnd(std::size_t at, std::size_t hi) {
    std::size_t i = at;
    while (i < hi && tokens_[i].kind != kAnd && tokens_[i].kind != kOr) i = Step(i);
    return i;
  }

  // True when a binary operator stands at the level between `lo` and `hi`:
  // then a `!` before them negates only the first operand of it.
  bool HasBinaryOperator(std::size_t lo, std::size_t hi) {
    bool afterOperand = false;
    for (std::size_t i = lo; i < hi; i = Step(i)) {
      const Token& token = tokens_[i];
      if (token.code == '<' && Step(i) != i + 1) {
        afterOperand = true;  // a template argument list
        continue;
      }
      switch (token.kind) {
        case kBinary:
          if (afterOperand) return true;
          afterOperand = false;
          break;
        case kOperand:
        case kOpen:
          afterOperand = true;
          break;
        case kIncDec:
          break;  // postfix after an operand, prefix before one
        default:
          afterOperand = false;
          break;
      }
    }
    return false;
  }

  // The index after the token or group at `i`: a bracket's group, or a
  // template argument list, is one step.
  std::size_t Step(std::size_t i) {
    const Token& token = tokens_[i];
    if (token.kind == kOpen) return token.partner + 1;
    if (token.code == '<' && language_ != LANGUAGE_C) {
      std::size_t close = TemplateClose(i);
      if (close != kNone) return close + 1;
    }
    return i + 1;
  }

  // Whether the `<` at `open` may open a template argument list (or Java
  // type arguments): after a name, or in Java after a dot.
  bool OpensTemplate(std::size_t open) const {
    if (open == 0) return false;
    const Token& before = tokens_[open - 1];
    if (language_ == LANGUAGE_JAVA && before.code == '.') return true;
    if (before.code != TOKEN_IDENTIFIER || before.kind != kOperand) return false;
    std::string_view name = text_.substr(before.begin, before.end - before.begin);
    if (name[0] >= '0' && name[0] <= '9') return false;
    return name != "true" && name != "false" && name != "this" && name != "nullptr" && name != "null";
  }

  // The index of the `>` (or `>>`, `>>>`) that closes the template argument
  // list opened at `open`, or kNone when the `<` is taken for a comparison.
  // The list ends at a `>` of its own level; a && or || that is no
  // reference declarator (T&&), an assignment, a ?: or a bracket closed
  // before the `>` makes it a comparison: "a < b && c > d" compares twice.
  std::size_t TemplateClose(std::size_t open) {
    if (templateClose_[open] != kUnknown) return templateClose_[open];
    std::size_t result = kNone;
    if (OpensTemplate(open)) {
      int depth = 1;
      std::size_t limit = std::min(tokens_.size(), open + kMaxTemplateTokens);
      for (std::size_t i = open + 1; i < limit && result == kNone; ++i) {
        const Token& token = tokens_[i];
        if (token.kind == kOpen) {
          i = token.partner;
          continue;
        }
        int closes = token.code == '>' ? 1 : token.code == OP_SHIFT_RIGHT ? 2 : token.code == OP_SHIFT_RIGHT_3 ? 3 : 0;
        if (closes > 0) {
          depth -= closes;
          if (depth == 0) result = i;
          if (depth <= 0) break;
          continue;
        }
        if (token.code == '<') {
          if (!OpensTemplate(i)) break;
          ++depth;
          continue;
        }
        if (token.kind == kClose || token.kind == kOr) break;
        if (token.kind == kAnd) {
          if (token.code != OP_AND_AND || i + 1 >= tokens_.size()) break;
          int next = tokens_[i + 1].code;
          if (next != '>' && next != ',' && next != OP_ELLIPSIS && next != OP_SHIFT_RIGHT &&
              next != OP_SHIFT_RIGHT_3) {
            break;
          }
          continue;
        }
        if (token.kind == kLow && token.code != ',') {
          // Java's wildcard: List<?>, Map<? extends K, V>.
          bool wildcard = token.code == '?' && language_ == LANGUAGE_JAVA &&
                          (tokens_[i - 1].code == '<' || tokens_[i - 1].code == ',');
          if (!wildcard) break;
        }
      }
    }
    templateClose_[open] = result;
    // Its closing > is no comparison (an operand may end with it).
    if (result != kNone) tokens_[result].kind = kOther;
    return result;
  }

  int Make(char op, int left, int right) {
    nodes_.push_back({op, left, right});
    return static_cast<int>(nodes_.size() - 1);
  }

  // The condition made of the tokens from `lo` to before `hi`.
  int Leaf(std::size_t lo, std::size_t hi) {
    // A fold expression's "..." is no condition of its own; an operand
    // that ends in an operator, or starts with one that has no unary form,
    // was cut where no && or || stands (GNU C's &&label).
    if (hi == lo + 1 && tokens_[lo].code == OP_ELLIPSIS) return kUnsure;
    if (tokens_[hi - 1].kind == kBinary || tokens_[hi - 1].kind == kNot) return kUnsure;
    const Token& first = tokens_[lo];
    if (first.kind == kBinary && first.code != '+' && first.code != '-' && first.code != '*' && first.code != '&') {
      return kUnsure;
    }
    leaves_.emplace_back(tokens_[lo].begin, tokens_[hi - 1].end);
    return Make('k', 0, static_cast<int>(leaves_.size() - 1));
  }

  void Write(int index, std::string& out) const {
    const Node& node = nodes_[index];
    switch (node.op) {
      case 'k':
        out += std::to_string(node.right + 1);
        break;
      case '!':
        out += '!';
        Write(node.left, out);
        break;
      default:
        out += '(';
        Write(node.left, out);
        out += node.op == '&' ? "&&" : "||";
        Write(node.right, out);
        out += ')';
        break;
    }
  }

  int language_;
  std::string_view text_;
  std::vector<Token>& tokens_;
  std::vector<std::size_t>& templateClose_;
  std::vector<Node>& nodes_;
  std::vector<std::pair<std::size_t, std::size_t>>& leaves_;
};

// The significant tokens of `text`, punctuators joined into operators and
// brackets paired; false when the text cannot be read with certainty.
class TokenList {
 public:
  TokenList(Scanner& scanner, int language, std::string_view text)
      : scanner_(scanner), language_(language), text_(text) {}

  bool Read(std::vector<Token>& raw, std::vector<Token>& tokens) {
    raw.clear();
    tokens.clear();
    if (!Scan(raw)) return false;
    Join(raw, tokens);
    return Pair(tokens);
  }

 private:
  void Restart(std::size_t at) {
    scanner_.state = ScannerState{};
    scanner_.SetInputText(text_.substr(at));
  }

  bool Scan(std::vector<Token>& raw) {
    Restart(0);
    std::size_t at = 0;
    for (;;) {
      std::size_t next = at;
      while (next < text_.size() && text_[next] == '\r') ++next;
      // The literals the scanner does not take whole.
      if (language_ == LANGUAGE_JAVA && text_.compare(next, 3, "\"\"\"") == 0) {
        std::size_t end = TextBlockEnd(text_, next);
        if (end == kNone) return false;
        raw.push_back({TOKEN_STRING, kOperand, next, end});
        Restart(at = end);
        continue;
      }
      if (language_ == LANGUAGE_CPP && !raw.empty() && raw.back().end == next && next < text_.size() &&
          text_[next] == '"' && raw.back().code == TOKEN_IDENTIFIER &&
          IsRawPrefix(text_.substr(raw.back().begin, next - raw.back().begin))) {
        std::size_t end = RawStringEnd(text_, next);
        if (end == kNone) return false;
        raw.back().code = TOKEN_STRING;
        raw.back().end = end;
        Restart(at = end);
        continue;
      }
      int code = scanner_.ScanToken();
      if (code == TOKEN_END) return true;
      std::string_view scanned = scanner_.Text();
      // The scanner passes over a carriage return between tokens.
      while (at < text_.size() && text_[at] == '\r' && (scanned.empty() || scanned[0] != '\r')) ++at;
      if (at >= text_.size()) return true;  // the newline the scanner adds at the end
      std::size_t length = std::min(scanned.size(), text_.size() - at);
      if (text_.compare(at, length, scanned.substr(0, length)) != 0) return false;
      std::size_t begin = at;
      at += length;
      if (code >= TOKEN_PP_IF && code <= TOKEN_PP_ENDIF) return false;
      if (code == TOKEN_DIRECTIVE) return false;
      if (code == TOKEN_BLANK) {
        char lead = scanned.empty() ? ' ' : scanned[0];
        if (lead == '#' || (lead == '%' && scanned.size() > 1 && scanned[1] == ':') ||
            (lead == '?' && scanned.size() > 2 && scanned[1] == '?' && scanned[2] == '=')) {
          return false;  // a directive's lead
        }
        continue;
      }
      // A literal the scanner found unclosed.
      if (code == '"' || code == '\'') return false;
      if (code == '\\') {
        // A line continued: a blank.  A backslash before a brace (as Tcl
        // quotes it) is part of what it stands in.
        std::size_t after = at;
        if (after < text_.size() && text_[after] == '\r') ++after;
        if (after < text_.size() && text_[after] == '\n') continue;
      }
      raw.push_back({code, KindOf(code, begin, at), begin, at});
    }
  }

  Kind KindOf(int code, std::size_t begin, std::size_t end) const {
    switch (code) {
      case TOKEN_IDENTIFIER: {
        std::string_view word = text_.substr(begin, end - begin);
        if (language_ == LANGUAGE_JAVA) return word == "instanceof" ? kBinary : kOperand;
        // Most names are none of the words below: they are told by their
        // first letter.
        if (word.size() > 8 || std::string_view("abcdnotx").find(word[0]) == std::string_view::npos) {
          return kOperand;
        }
        for (const Word& alternative : kAlternativeWords) {
          if (alternative.text == word) return alternative.kind;
        }
        for (std::string_view prefix : kPrefixWords) {
          if (prefix == word) return kOther;
        }
        return kOperand;
      }
      case TOKEN_STRING:
      case TOKEN_CHARACTER:
        return kOperand;
      case '(':
      case '[':
      case '{':
        return kOpen;
      case ')':
      case ']':
      case '}':
        return kClose;
      case '!':
        return kNot;
      case '?':
      case ':':
      case ',':
      case '=':
        return kLow;
      case '+':
      case '-':
      case '*':
      case '/':
      case '%':
      case '<':
      case '>':
      case '&':
      case '|':
      case '^':
        return kBinary;
      default:
        // Bytes of other characters (UTF-8 in names) belong to operands.
        return code < 0 ? kOperand : kOther;
    }
  }

  void Join(const std::vector<Token>& raw, std::vector<Token>& tokens) const {
    unsigned language = LanguageBit(language_);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      Token token = raw[i];
      if (IsSinglePunctuator(token, text_)) {
        // Up to four adjacent punctuator characters.
        std::array<char, 4> chars{};
        std::size_t count = 0;
        for (std::size_t j = i; j < raw.size() && count < chars.size(); ++j) {
          if (!IsSinglePunctuator(raw[j], text_) || (j > i && raw[j].begin != raw[j - 1].end)) break;
          chars[count++] = static_cast<char>(raw[j].code);
        }
        std::string_view run(chars.data(), count);
        // A single character stays as it is.
        for (const Operator& op : count == 1 ? std::span<const Operator>() : std::span(kOperators)) {
          if (op.text[0] == run[0] && (op.languages & language) && run.starts_with(op.text)) {
            std::size_t last = i + op.text.size() - 1;
            token = {op.code, op.kind, raw[i].begin, raw[last].end};
            i = last;
            break;
          }
        }
      }
      // The name of an operator function: operator&&, operator<.
      if (!tokens.empty() && tokens.back().code == TOKEN_OPERATOR && token.kind != kOpen && token.kind != kClose) {
        token.kind = kOther;
      }
      if (token.kind == kOther && token.code == '<') token.code = OP_OTHER;
      tokens.push_back(token);
    }
  }

  // Pairs the brackets; false when they do not pair, or when a `;` stands
  // outside braces (an initializer before the condition, a for's head).
  static bool Pair(std::vector<Token>& tokens) {
    std::vector<std::size_t> open;
    std::size_t braces = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      Token& token = tokens[i];
      if (token.kind == kOpen) {
        open.push_back(i);
        if (token.code == '{') ++braces;
      } else if (token.kind == kClose) {
        if (open.empty()) return false;
        Token& mate = tokens[open.back()];
        char expected = mate.code == '(' ? ')' : mate.code == '[' ? ']' : '}';
        if (token.code != expected) return false;
        if (mate.code == '{') --braces;
        mate.partner = i;
        token.partner = open.back();
        open.pop_back();
      } else if (token.code == ';' && braces == 0) {
        return false;
      }
    }
    return open.empty();
  }

  Scanner& scanner_;
  int language_;
  std::string_view text_;
};

// False when no && or || can be in the text, nor C++'s and or or: then it
// is one condition without a look at its tokens (most are).
bool MayHaveOperators(int language, std::string_view text) {
  for (std::string_view op : {"&&", "||", "?\?!"}) {
    if (text.find(op) != std::string_view::npos) return true;
  }
  if (language == LANGUAGE_JAVA) return false;
  auto isNameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  };
  for (std::string_view word : {"and", "or"}) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
      std::size_t end = at + word.size();
      if ((at == 0 || !isNameChar(text[at - 1])) && (end == text.size() || !isNameChar(text[end]))) return true;
    }
  }
  return false;
}

}  // namespace

struct ConditionSplitter::Work {
  std::vector<Token> raw;
  std::vector<Token> tokens;
  std::vector<std::size_t> templateClose;
  std::vector<Node> nodes;
  std::vector<std::pair<std::size_t, std::size_t>> leaves;
};

ConditionSplitter::ConditionSplitter() : scanner_(LANGUAGE_C), work_(std::make_unique<Work>()) {}
ConditionSplitter::~ConditionSplitter() = default;

DecisionConditions ConditionSplitter::Split(int language, std::string_view text) {
  scanner_.SetLanguage(language);
  Work& w = *work_;
  DecisionConditions result;
  if (MayHaveOperators(language, text) && TokenList(scanner_, language, text).Read(w.raw, w.tokens) &&
      DecisionParser(language, text, w.tokens, w.templateClose, w.nodes, w.leaves).Parse(result.structure)) {
    result.conditions = w.leaves;
    return result;
  }
  result.conditions.assign(1, {0, text.size()});
  result.structure = "1";
  return result;
}

}  // namespace vrinst
