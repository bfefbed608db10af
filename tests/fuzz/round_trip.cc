#include "tests/fuzz/round_trip.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vrinst::roundtrip {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::string Marker(std::string_view tag) { return "\x01" + std::string(tag) + "\x02"; }

/// A pattern matcher over the copy: each step returns the position after
/// what it matched, or kNone.
struct Cursor {
  std::string_view s;

  std::size_t Lit(std::size_t i, std::string_view lit) const {
    if (i == kNone || s.substr(i, lit.size()) != lit) return kNone;
    return i + lit.size();
  }
  std::size_t Mark(std::size_t i, std::string_view tag) const { return Lit(i, Marker(tag)); }
  /// A label ("name :" and blanks), or nothing: `i` itself.
  std::size_t Label(std::size_t i) const {
    if (i == kNone) return kNone;
    std::size_t j = i;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '$')) ++j;
    if (j == i) return i;
    j = Indent(j, nullptr);
    if (Lit(j, ":") == kNone || Lit(j, "::") != kNone) return i;
    // Blanks and comments may stand between the label and its statement.
    return PastBlanksAndComments(j + 1);
  }
  /// Past the blanks, line breaks and comments from `i` on.
  std::size_t PastBlanksAndComments(std::size_t i) const {
    std::size_t j = i;
    while (j < s.size()) {
      if (s[j] == ' ' || s[j] == '\t' || s[j] == '\n') {
        ++j;
      } else if (s.substr(j, 2) == "/*" && s.find("*/", j + 2) != std::string_view::npos) {
        j = s.find("*/", j + 2) + 2;
      } else if (s.substr(j, 2) == "//" && s.find('\n', j) != std::string_view::npos) {
        j = s.find('\n', j) + 1;
      } else {
        break;
      }
    }
    return j;
  }
  /// Blanks and tabs; `indent` receives them.
  std::size_t Indent(std::size_t i, std::string* indent) const {
    if (i == kNone) return kNone;
    std::size_t j = i;
    while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
    if (indent) indent->assign(s.substr(i, j - i));
    return j;
  }
};

struct ReturnBlock {
  std::string indent;
  int braces;
  int parens;
};

// The block around the body of a Java arrow rule: it closes after the ';'
// at these depths, or after the '}' that brings the braces back to them.
struct RuleBlock {
  int braces;
  int parens;
  bool block;  // the body is a block
};

struct SwitchBlock {
  std::string indent;
  int braces;
  int parens;
  // The body's '{' has been read: the first at the parentheses' depth of
  // the keyword (a brace inside the selector is not the body's).
  bool bodyOpen = false;
};

/// A conditional-compilation block: every clause starts at the brace depth
/// of the #if, and after the block the depth and the open switches are those
/// the first clause left.
struct ConditionalBlock {
  int bracesAtIf = 0;
  int parensAtIf = 0;  // parentheses as braces: a selector's ')' may stand in each clause
  std::vector<SwitchBlock> switchesAtIf;
  bool laterClause = false;
  int bracesAfterFirst = 0;
  int parensAfterFirst = 0;
  std::vector<SwitchBlock> switchesAfterFirst;
};

class Remover {
 public:
  /// `original`, when given, tells which reading of the copy is the
  /// source's where the copy alone allows two (see `original_`).
  Remover(std::string_view copy, bool java, std::optional<std::string_view> original = std::nullopt)
      : c_{copy}, java_(java), original_(original) {}

  /// After Run: whether a conditional-compilation block is still open.
  bool ConditionalOpen() const { return !conditionals_.empty(); }

  std::string Run() {
    std::size_t i = 0;
    const std::string_view s = c_.s;
    while (i < s.size()) {
      if (mode_ == kCode) i = EnclosedReturnCloses(i);
      if (i >= s.size()) break;
      std::size_t next = Added(i);
      if (next != kNone) {
        i = next;
        continue;
      }
      if (mode_ == kCode && (s[i] == '"' || s[i] == '\'') && !AfterTrigraphStart() && !Closed(i)) {
        // An unclosed quote is a character of its own.
        out_ += s[i];
        inWord_ = false;
        finallyPending_ = false;
      } else {
        pos_ = i + 1;
        Feed(s[i]);
      }
      ++i;
      if (mode_ == kCode) i = AfterCodeChar(i);
    }
    return out_;
  }

 private:
  enum Mode { kCode, kLineComment, kBlockComment, kString, kChar, kDirective };

  // The texts that hold a marker, tried at every position: a marker can only
  // have come from a probe.
  std::size_t Added(std::size_t i) {
    const std::string_view s = c_.s;
    char ch = s[i];
    if (ch == '\n') {
      std::string indent;
      std::size_t j;
      if ((j = c_.Lit(i, "\n")) != kNone && (j = c_.Mark(j, "FB")) != kNone && (j = c_.Lit(j, "\n")) != kNone)
        return j;
      if ((j = FunctionBegin(i + 1)) != kNone) return j;
      std::size_t k = c_.Indent(i + 1, &indent);
      if ((j = c_.Mark(k, "CB")) != kNone) return j;
      // Indentation and a tab.
      if (!indent.empty() && indent.back() == '\t') {
        if ((j = c_.Mark(k, "EX")) != kNone || (j = c_.Mark(k, "DPd")) != kNone) return j;
      }
      k = c_.Indent(i + 1, &indent);
      // The end of a wrapped enhanced for loop.
      if ((j = c_.Lit(k, "} /* End For loop body */\n")) != kNone && (j = SameIndent(j, indent)) != kNone &&
          (j = c_.Mark(j, "JFe")) != kNone && (j = c_.Lit(j, ";\n")) != kNone && (j = SameIndent(j, indent)) != kNone &&
          (j = c_.Lit(j, "} /* End for loop wrapping */")) != kNone)
        return j;
      return kNone;
    }
    if (ch == ' ' && java_ && mode_ == kCode && out_.ends_with("->")) {
      // case 1 -> { <decision> yield  value; }   the block around a rule's body
      std::size_t j = c_.Lit(i, " { ");
      std::size_t k;
      if ((k = c_.Mark(j, "DPc")) != kNone || (k = c_.Mark(j, "DPd")) != kNone) {
        std::size_t value = c_.Lit(k, " yield ");
        if (value != kNone) k = value;
        std::size_t body = c_.PastBlanksAndComments(k);
        rules_.push_back(RuleBlock{braces_, parens_, value == kNone && c_.Lit(body, "{") != kNone});
        return k;
      }
    }
    if (ch == ' ' || ch == '\t' || ch == '/') {
      // The function-begin block right after a brace (Java initializer blocks).
      if (EndsWithOpenBrace()) {
        std::size_t j = FunctionBegin(i);
        if (j != kNone) return j;
      }
      std::string indent;
      std::size_t j;
      if ((j = c_.Lit(i, "/* function end */\n")) != kNone && (j = c_.Indent(j, &indent)) != kNone &&
          (j = c_.Mark(j, "FE")) != kNone && (j = c_.Lit(j, "\n")) != kNone && (j = SameIndent(j, indent)) != kNone)
        return j;
      return kNone;
    }
    if (ch == '{') {
      std::string indent;
      std::size_t k = c_.Indent(c_.Lit(i, "{\n"), &indent);
      std::size_t j;
      if ((j = c_.Mark(k, "FR")) != kNone && (j = c_.Lit(j, "\n")) != kNone && (j = SameIndent(j, indent)) != kNone) {
        returns_.push_back(ReturnBlock{indent, braces_, parens_});
        return j;
      }
      if ((j = c_.Mark(k, "SB")) != kNone && (j = c_.Lit(j, "\n")) != kNone && (j = SameIndent(j, indent)) != kNone) {
        switches_.push_back(SwitchBlock{indent, braces_, parens_, false});
        return j;
      }
      // The wrapper of an enhanced for loop opens before the loop's label.
      if (mode_ == kCode && (j = c_.Lit(i, "{ /* For loop wrapping */\n")) != kNone &&
          (j = c_.Indent(j, nullptr)) != kNone && c_.Lit(c_.Label(j), "for") != kNone)
        return j;
      return kNone;
    }
    if (ch == 'd') return AddedDefault(i);
    if (ch == 'b') {
      // The added default follows a break: in C and C++ always, at the
      // brace's indentation; in Java, when the last group ends normally, on
      // the label's line.
      std::size_t j;
      if (!java_ && (j = c_.Lit(i, "break;\n")) != kNone && (j = c_.Indent(j, nullptr)) != kNone &&
          (j = AddedDefault(j)) != kNone)
        return j;
      if (java_ && !SourceBreak() && (j = c_.Lit(i, "break; ")) != kNone && (j = AddedDefault(j)) != kNone)
        return j;
      return kNone;
    }
    if (ch == 'i') {
      // The default branch added before a declaration with an initializer.
      std::string indent;
      std::size_t j;
      if ((j = c_.Lit(i, "if (false) { default:\n")) != kNone && (j = c_.Indent(j, &indent)) != kNone &&
          !indent.empty() && indent.back() == '\t' && (j = c_.Mark(j, "DPd")) != kNone &&
          (j = c_.Lit(j, "\n")) != kNone && (j = SameIndent(j, indent.substr(0, indent.size() - 1))) != kNone &&
          (j = c_.Lit(j, "break; }\n")) != kNone && (j = SameIndent(j, indent.substr(0, indent.size() - 1))) != kNone)
        return j;
      return kNone;
    }
    if (ch == ';' && !java_ && AfterGuardedStatement(i)) {
      // The empty statement in front of a return's or a switch's block
      // that follows a guard's unbraced statement on the guard's line.
      std::string indent;
      std::size_t k = c_.Indent(c_.Lit(i, ";{\n"), &indent);
      if (c_.Mark(k, "FR") != kNone || c_.Mark(k, "SB") != kNone) return i + 1;
      return kNone;
    }
    if (ch == ')') {
      std::string indent;
      std::size_t j;
      if ((j = c_.Lit(i, ") { /* Begin for loop body */\n")) != kNone && (j = c_.Indent(j, &indent)) != kNone &&
          (j = c_.Mark(j, "JF")) != kNone && (j = c_.Lit(j, ";\n")) != kNone && (j = SameIndent(j, indent)) != kNone) {
        Feed(')');
        return j;
      }
      return kNone;
    }
    if (ch == '*') {
      std::size_t j = c_.Lit(i, "**** Intrumentation error ****\n");
      if (j != kNone && c_.Mark(j, "FiE") != kNone) return j;
      return kNone;
    }
    if (ch != '\x01') return kNone;
    std::size_t j;
    if ((j = c_.Mark(i, "FiE")) != kNone) return c_.Lit(j, "\n") != kNone ? j + 1 : j;
    if ((j = c_.Mark(i, "DPc")) != kNone) {
      // The indentation the engine repeats after a case's decision is that
      // of the decision's line: none after a directive line (case 4:
      // #define Z 2 <decision> case 5:), where the next blanks are the source's.
      std::size_t k = c_.Lit(j, "\n");
      std::string indent = LineIndent();
      if (k != kNone && c_.Lit(k, indent) != kNone && c_.Indent(k, nullptr) != k + indent.size() &&
          indent.empty() && out_.ends_with('\n'))
        return k;
      return k != kNone ? c_.Indent(k, nullptr) : j;
    }
    if ((j = c_.Mark(i, "CE")) != kNone) {
      std::size_t k = c_.Lit(j, "\n");
      return k != kNone ? c_.Indent(k, nullptr) : j;
    }
    if ((j = c_.Mark(i, "C<")) != kNone) {
      // The condition as the probe received it: a backslash before every brace.
      std::size_t end = s.find(Marker("C>"), j);
      if (end == kNone) return kNone;
      std::string_view condition = s.substr(j, end - j);
      // A for loop without a condition is given one.
      if (condition == "1 == 1") return end + Marker("C>").size();
      for (std::size_t k = 0; k < condition.size(); ++k) {
        if (condition[k] == '\\' && k + 1 < condition.size() && (condition[k + 1] == '{' || condition[k + 1] == '}'))
          ++k;
        pos_ = j + k + 1;
        if (mode_ == kCode && (condition[k] == '"' || condition[k] == '\'') && !Closed(j + k)) {
          out_ += condition[k];  // an unclosed quote is a character of its own
          inWord_ = false;
          continue;
        }
        Feed(condition[k]);
      }
      return end + Marker("C>").size();
    }
    return kNone;
  }

  // "\n"? indent "/* function begin */\n" marker "\n", from after the "\n".
  // After a Java constructor call (super(...); or this(...);) that stands
  // in front of the block, the block is followed by the indentation once
  // more: the call's statement took the white space after it along, and the
  // indentation is read again with the next token.
  std::size_t FunctionBegin(std::size_t i) const {
    std::string indent;
    std::size_t j = c_.Indent(i, &indent);
    if ((j = c_.Lit(j, "/* function begin */\n")) != kNone && (j = c_.Mark(j, "FnB")) != kNone &&
        (j = c_.Lit(j, "\n")) != kNone) {
      bool afterCall = !out_.empty() && !EndsWithOpenBrace() && out_.back() != '\n';
      if (afterCall && c_.Lit(j, indent) != kNone) j += indent.size();
      return j;
    }
    return kNone;
  }

  /// Whether the copy's line up to `i` begins with a guard keyword (if,
  /// else, while, for) and ends, blanks aside, with a ';'.
  bool AfterGuardedStatement(std::size_t i) const {
    const std::string_view s = c_.s;
    std::size_t start = s.rfind('\n', i == 0 ? 0 : i - 1);
    start = start == kNone || i == 0 ? 0 : start + 1;
    std::string_view line = s.substr(start, i - start);
    std::size_t first = line.find_first_not_of(" \t");
    std::size_t last = line.find_last_not_of(" \t");
    if (first == kNone || line[last] != ';') return false;
    line.remove_prefix(first);
    for (std::string_view guard : {"if", "else", "while", "for"}) {
      if (line.substr(0, guard.size()) != guard) continue;
      if (line.size() == guard.size()) return true;
      char next = line[guard.size()];
      if (!(std::isalnum(static_cast<unsigned char>(next)) || next == '_' || next == '$')) return true;
    }
    return false;
  }

  /// Whether the quote at `i` has its closing quote, as the scanner finds
  /// it: on any later line; a backslash protects any character, but in a
  /// character literal not a line break.
  bool Closed(std::size_t i) const {
    const std::string_view s = c_.s;
    char quote = s[i];
    for (std::size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] == '\\') {
        if (j + 1 < s.size() && s[j + 1] == '\n' && quote == '\'') return false;
        ++j;
      } else if (s[j] == quote) {
        return true;
      }
    }
    return false;
  }

  std::size_t SameIndent(std::size_t i, const std::string& indent) const { return c_.Lit(i, indent); }

  // The default branch added in front of a switch's closing brace; a default
  // label of the source that ends the body looks the same unless its
  // indentation differs from the brace's.
  std::size_t AddedDefault(std::size_t i) const {
    std::string indent;
    std::size_t j;
    // Java's arrow form:  default -> { <decision> }
    if (java_ && (j = c_.Lit(i, "default -> { ")) != kNone && (j = c_.Mark(j, "DPd")) != kNone &&
        (j = c_.Lit(j, " }\n")) != kNone && (j = c_.Indent(j, nullptr)) != kNone && ClosesBrace(j))
      return j;
    if ((j = c_.Lit(i, "default:\n")) != kNone && (j = c_.Indent(j, &indent)) != kNone && !indent.empty() &&
        indent.back() == '\t' && (j = c_.Mark(j, "DPd")) != kNone && (j = c_.Lit(j, "\n")) != kNone &&
        (j = SameIndent(j, indent.substr(0, indent.size() - 1))) != kNone && ClosesBrace(j))
      return j;
    return kNone;
  }

  bool EndsWithOpenBrace() const {
    return out_.ends_with('{') || (!java_ && (out_.ends_with("<%") || out_.ends_with("?\?<")));
  }

  /// Whether a '}' stands at `i`, or (not in Java) its digraph or trigraph.
  bool ClosesBrace(std::size_t i) const {
    return c_.Lit(i, "}") != kNone || (!java_ && (c_.Lit(i, "%>") != kNone || c_.Lit(i, "?\?>") != kNone));
  }

  /// The indentation of the line being recovered.
  std::string LineIndent(std::size_t size = std::string::npos) const {
    // With `size`: the line of the last of the first `size` characters.
    std::string_view text(out_);
    if (size < text.size()) text = text.substr(0, size);
    std::size_t start = text.rfind('\n');
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t stop = start;
    while (stop < out_.size() && (out_[stop] == ' ' || out_[stop] == '\t')) ++stop;
    return out_.substr(start, stop - start);
  }

  // Appends `ch` to the recovered text and follows comments, literals,
  // braces and parentheses.
  /// Whether the recovered text ends with "??", which makes the next
  /// character a trigraph's last ("??'" is '^', "??>" is '}'); Java has
  /// no trigraphs.
  bool AfterTrigraphStart() const { return !java_ && out_.size() >= 2 && out_.ends_with("??"); }

  void Feed(char ch) {
    char previous = out_.empty() ? '\n' : out_.back();
    bool trigraph = AfterTrigraphStart();
    out_ += ch;
    code_ = ch;
    switch (mode_) {
      case kLineComment:
        if (ch == '\n' && previous != '\\') mode_ = kCode;
        return;
      case kDirective:
        FeedDirective(ch, previous);
        return;
      case kBlockComment:
        if (ch == '/' && previous == '*' && !justOpened_) {
          mode_ = kCode;
          closingSlash_ = true;
        }
        justOpened_ = false;
        return;
      case kString:
      case kChar:
        if (escaped_) {
          escaped_ = false;
        } else if (ch == '\\') {
          escaped_ = true;
        } else if (ch == (mode_ == kString ? '"' : '\'')) {
          mode_ = kCode;
        }
        return;
      case kCode:
        break;
    }
    // The '/' that closed a comment opens none:  /**/*p = 1;
    if (closingSlash_) {
      closingSlash_ = false;
      if (previous == '/') previous = ' ';
    }
    bool word = std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$';
    bool previousWasWord = inWord_;
    if (word) {
      if (!inWord_) wordStart_ = out_.size() - 1;
      inWord_ = true;
      return;
    }
    if (inWord_) {
      inWord_ = false;
      std::string_view lastWord = std::string_view(out_).substr(wordStart_, out_.size() - 1 - wordStart_);
      finallyPending_ = java_ && lastWord == "finally";
      // The line of the word: the character just fed may be a line break.
      if (finallyPending_) finallyIndent_ = LineIndent(out_.size() - 1);
    }
    // Digraphs and trigraphs of braces count as the braces:  <% %>  ??< ??>
    // (not in Java, which has neither)
    if ((ch == '%' && previous == '<' && !java_) || (ch == '<' && trigraph)) ch = '{';
    if ((ch == '>' && previous == '%' && !java_) || (ch == '>' && trigraph)) ch = '}';
    if (ch == '\'' && trigraph) ch = '^';
    if (ch == '(' && trigraph) ch = '[';  // ??( and ??) are brackets
    if (ch == ')' && trigraph) ch = ']';
    code_ = ch;
    if (ch == '/' && previous == '/') {
      mode_ = kLineComment;
    } else if (ch == '*' && previous == '/') {
      mode_ = kBlockComment;
      justOpened_ = true;
    } else if (ch == '#' || (ch == ':' && previous == '%' && !java_)) {
      Directive();
    } else if (ch == '"') {
      mode_ = kString;
    } else if (ch == '\'') {
      // A digit separator (1'000) stands inside a number; after a name
      // (case'a':  return'x';) a literal begins.
      bool inNumber = previousWasWord && std::isdigit(static_cast<unsigned char>(out_[wordStart_])) != 0;
      if (!inNumber) mode_ = kChar;
    } else if (ch == '{') {
      if (!switches_.empty() && !switches_.back().bodyOpen && switches_.back().parens == parens_) {
        switches_.back().bodyOpen = true;
      }
      ++braces_;
    } else if (ch == '}') {
      --braces_;
    } else if (ch == '(') {
      ++parens_;
    } else if (ch == ')') {
      --parens_;
    }
    // (A comment may stand between the finally and its brace.)
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '{' && ch != '/' && mode_ == kCode) finallyPending_ = false;
  }

  // A '#' (or "%:") just fed, wherever it stands: a directive, read as the
  // scanner reads it.  Its name is known by its first letters ("#ifdef" and
  // "#ifx" are both an #if); it runs to the end of its line, except #endif,
  // after which the line goes on as code.
  // A character of a directive line, read as the scanner reads it: a block
  // comment takes the line on to the line of its end, a "/*" inside a
  // literal or after "//" opens none, a literal ends at the line's end, and
  // a quote inside a number separates digits.
  void FeedDirective(char ch, char previous) {
    if (directiveComment_) {
      if (ch == '/' && previous == '*' && !justOpened_) directiveComment_ = false;
      justOpened_ = false;
      return;
    }
    if (ch == '\n' && previous != '\\') {
      mode_ = kCode;
      return;
    }
    if (directiveQuote_ != 0) {
      if (escaped_) {
        escaped_ = false;
      } else if (ch == '\\') {
        escaped_ = true;
      } else if (ch == directiveQuote_) {
        directiveQuote_ = 0;
      }
      return;
    }
    if (ch == '/' && previous == '/') {
      mode_ = kLineComment;
      return;
    }
    if (ch == '*' && previous == '/') {
      directiveComment_ = true;
      justOpened_ = true;
      return;
    }
    bool nameChar = std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
    if (ch == '"' || (ch == '\'' && !directiveNumber_)) directiveQuote_ = ch;
    directiveNumber_ = directiveNumber_ ? nameChar || ch == '.' || ch == '\''
                                        : std::isdigit(static_cast<unsigned char>(ch)) &&
                                              !std::isalnum(static_cast<unsigned char>(previous)) && previous != '_';
  }

  void Directive() {
    directiveComment_ = false;
    directiveQuote_ = 0;
    directiveNumber_ = false;
    escaped_ = false;
    std::size_t j = pos_;
    while (j < c_.s.size() && (c_.s[j] == ' ' || c_.s[j] == '\t')) ++j;
    std::string_view word = c_.s.substr(j, 7);
    auto starts = [&](std::string_view name) { return word.substr(0, name.size()) == name; };
    mode_ = kDirective;
    if (starts("endif")) {
      mode_ = kCode;
      if (!conditionals_.empty()) {
        ConditionalBlock& block = conditionals_.back();
        if (block.laterClause) {
          braces_ = block.bracesAfterFirst;
          parens_ = block.parensAfterFirst;
          switches_ = block.switchesAfterFirst;
        }
        conditionals_.pop_back();
      }
    } else if (starts("if") && !starts("include")) {
      ConditionalBlock block;
      block.bracesAtIf = braces_;
      block.parensAtIf = parens_;
      block.switchesAtIf = switches_;
      conditionals_.push_back(block);
    } else if ((starts("else") || starts("elif")) && !conditionals_.empty()) {
      ConditionalBlock& block = conditionals_.back();
      if (!block.laterClause) {
        block.laterClause = true;
        block.bracesAfterFirst = braces_;
        block.parensAfterFirst = parens_;
        block.switchesAfterFirst = switches_;
      }
      braces_ = block.bracesAtIf;
      parens_ = block.parensAtIf;
      switches_ = block.switchesAtIf;
    }
  }

  // The closing braces of return blocks written in front of the ')' or '}'
  // that ends their statements (a return inside a macro's argument): one
  // for each innermost block that the character closes.
  std::size_t EnclosedReturnCloses(std::size_t i) {
    std::vector<std::size_t> ends;  // after each close, innermost first
    std::size_t k = i;
    for (std::size_t n = 0; n < returns_.size(); ++n) {
      k = c_.Lit(k, "\n" + returns_[returns_.size() - 1 - n].indent + "}");
      if (k == kNone) break;
      ends.push_back(k);
    }
    for (std::size_t n = ends.size(); n > 0; --n) {
      std::size_t j = ends[n - 1];
      // The engine writes a switch's added default or a class's end marker
      // after the blocks it closes and before the '}' (a return without
      // its ';' at the end of the body).
      std::size_t close = BeforeBodyClose(j);
      if (close >= c_.s.size()) continue;
      bool brace = ClosesBrace(close);
      if (!brace && c_.s[close] != ')') continue;
      // The depths once the ')' or '}' is read.
      int braces = braces_ - brace;
      int parens = parens_ - !brace;
      bool all = true;
      for (std::size_t m = 0; m < n && all; ++m) {
        const ReturnBlock& block = returns_[returns_.size() - 1 - m];
        all = block.braces > braces || (block.braces == braces && block.parens > parens);
      }
      if (!all) continue;
      returns_.resize(returns_.size() - n);
      return j;
    }
    return i;
  }

  // Where the '}' stands when an added default or a class end marker comes
  // first at `j`; otherwise `j`.
  std::size_t BeforeBodyClose(std::size_t j) const {
    std::size_t k;
    if (!java_ && (k = c_.Lit(j, "break;\n")) != kNone && (k = AddedDefault(c_.Indent(k, nullptr))) != kNone)
      return k;
    if (java_ && (k = c_.Lit(j, "break; ")) != kNone && (k = AddedDefault(k)) != kNone) return k;
    if ((k = AddedDefault(j)) != kNone) return k;
    if ((k = c_.Mark(j, "CE")) != kNone && (k = c_.Lit(k, "\n")) != kNone) return c_.Indent(k, nullptr);
    return j;
  }

  // A closing brace the engine writes here for certain, on a line of its
  // own, indented by whatever it took for the line's indentation (the first
  // blanks between two tokens when the line starts with a token).
  std::size_t AnyIndentClose(std::size_t i) const {
    std::size_t j = c_.Indent(c_.Lit(i, "\n"), nullptr);
    if (j != kNone && c_.Lit(j, "}") != kNone) return j + 1;
    return i;
  }

  // After a code character: the added texts that carry no marker.
  std::size_t AfterCodeChar(std::size_t i) {
    char ch = code_;
    if (!rules_.empty() && rules_.back().braces == braces_ && rules_.back().parens == parens_ &&
        ch == (rules_.back().block ? '}' : ';')) {
      rules_.pop_back();
      if (c_.Lit(i, " }") != kNone) return i + 2;
      return i;
    }
    if (ch == ';' && !returns_.empty() && returns_.back().braces == braces_ && returns_.back().parens == parens_) {
      std::string close = "\n" + returns_.back().indent + "}";
      returns_.pop_back();
      if (c_.Lit(i, close) != kNone) return i + close.size();
      return AnyIndentClose(i);
    } else if (ch == '}' && !switches_.empty() && switches_.back().bodyOpen && switches_.back().braces == braces_) {
      // Indented like the line of the body's closing brace.
      std::string indent = switches_.back().indent;
      switches_.pop_back();
      for (const std::string& candidate : {LineIndent(), indent}) {
        std::string close = "\n" + candidate + "}";
        if (c_.Lit(i, close) != kNone) return i + close.size();
      }
      return AnyIndentClose(i);
    } else if (ch == '{' && finallyPending_) {
      finallyPending_ = false;
      std::string added = "\n" + finallyIndent_ + "\t";
      if (c_.Lit(i, added) != kNone) return i + added.size();
      // The indentation the engine took may be a line's first blanks
      // between tokens: the blanks up to the first tab.
      if (c_.Lit(i, "\n") != kNone) {
        std::size_t j = i + 1;
        while (j < c_.s.size() && c_.s[j] == ' ') ++j;
        if (j < c_.s.size() && c_.s[j] == '\t') return j + 1;
      }
    }
    return i;
  }

  Cursor c_;
  bool java_;
  // A Java group that ends in "break; " before an added default may have
  // ended so in the source (the engine then adds only the default), and the
  // copy is the same.  The break is the source's when the original goes on
  // with it where the text given back so far ends: the engine adds its break
  // after the group's last token, where only blanks, comments and the '}'
  // can follow in the source.
  bool SourceBreak() const {
    return original_ && original_->substr(std::min(out_.size(), original_->size())).starts_with("break; ");
  }
  std::optional<std::string_view> original_;
  std::string out_;
  Mode mode_ = kCode;
  bool escaped_ = false;
  // In a directive line: inside a block comment, a literal's quote, a number.
  bool directiveComment_ = false;
  char directiveQuote_ = 0;
  bool directiveNumber_ = false;
  bool justOpened_ = false;
  bool closingSlash_ = false;  // the last character fed closed a comment
  bool inWord_ = false;
  char code_ = 0;  // the last character fed, a digraph's or trigraph's brace as the brace
  std::size_t wordStart_ = 0;
  bool finallyPending_ = false;
  std::string finallyIndent_;
  int braces_ = 0;
  int parens_ = 0;
  std::vector<ReturnBlock> returns_;
  std::vector<SwitchBlock> switches_;
  std::vector<RuleBlock> rules_;
  std::vector<ConditionalBlock> conditionals_;
  std::size_t pos_ = 0;  // in the copy, after the character being fed
};

}  // namespace

std::string WithoutCarriageReturns(std::string_view text, bool java) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Java's scanner keeps a carriage return alone as the line end it is.
    if (text[i] == '\r' && java && (i + 1 == text.size() || text[i + 1] != '\n')) {
      out += '\n';
    } else if (text[i] != '\r') {
      out += text[i];
    }
  }
  return out;
}

namespace {

std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 32 || c == 127) {
      static const char* digits = "0123456789abcdef";
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string RemoveInstrumentation(std::string_view copy, bool java) {
  std::string text = WithoutCarriageReturns(copy, java);
  return Remover(text, java).Run();
}

bool Checkable(std::string_view text) {
  return text.find('\x01') == std::string_view::npos && text.find('\x02') == std::string_view::npos;
}

bool EndsInsideConditional(std::string_view original, bool java) {
  std::string text = WithoutCarriageReturns(original, java);
  Remover remover(text, java);
  remover.Run();
  return remover.ConditionalOpen();
}

std::optional<std::string> Mismatch(std::string_view original, std::string_view copy, bool java) {
  std::string expected = WithoutCarriageReturns(original, java);
  std::string got = Remover(WithoutCarriageReturns(copy, java), java, expected).Run();
  // The scanner ends the text with a line break of its own.
  if (got == expected || got == expected + "\n") return std::nullopt;
  std::size_t at = 0;
  while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
  std::size_t from = at > 60 ? at - 60 : 0;
  std::string_view e(expected), g(got);
  return "the texts part at byte " + std::to_string(at) + "\n  original: " + Printable(e.substr(from, 120)) +
         "\n  given back: " + Printable(g.substr(from, 120));
}

}  // namespace vrinst::roundtrip
