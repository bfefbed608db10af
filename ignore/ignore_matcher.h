// Matches the rules of an identifier against the raw input that follows it.
#pragma once

#include <string>

#include "base/diagnostics.h"
#include "ignore/ignore_code.h"
#include "lexer/identifier_hook.h"
#include "lexer/scanner.h"

namespace vrinst {

class IgnoreMatcher : public IdentifierHook {
 public:
  IgnoreMatcher(const CIgnoreCode& rules, Scanner& scanner, Diagnostics& diagnostics, const std::string& inputPath)
      : rules_(rules), scanner_(scanner), diagnostics_(diagnostics), inputPath_(inputPath) {}

  bool HasRuleFor(const std::string& identifier) const { return rules_.HasRuleFor(identifier); }

  /// 335 with `text` = identifier + every consumed character when a rule
  /// matched; 318 with `text` unchanged and the input restored when none did;
  /// 0 when the input ended inside a rule (warning 1019 reported, the rest of
  /// the file written unchanged to the output, `text` emptied).
  ///
  /// The scanner's line number stays exact: after a match it counts every
  /// newline of the passed-through text once, and a rule that is given back
  /// leaves it untouched.
  int MatchIgnoreRule(std::string& text);

  /// Takes every identifier that keys a rule, whether or not a rule matches.
  bool TakeIdentifier(std::string& text, int& code) override {
    if (!HasRuleFor(text)) return false;
    code = MatchIgnoreRule(text);
    return true;
  }

 private:
  // Every reader below appends what it consumes to `collected` and leaves
  // `current` at END_OF_INPUT when the input ended; the caller then stops.
  static constexpr int END_OF_INPUT = -1;

  bool MatchLeadPattern(const std::string& pattern, int& current, std::string& collected);
  void ConsumeToEndOfLine(int& current, std::string& collected);
  void SearchEndPattern(const std::string& pattern, int& current, std::string& collected);
  /// With `current` = "/": consumes a "//" comment through its newline.
  bool ReadLineComment(int& current, std::string& collected, bool eatWhiteSpace);
  /// With `current` = "/": consumes a "/*" comment through its "*/".
  bool ReadBlockComment(int& current, std::string& collected, bool eatWhiteSpace);
  /// Consumes a string literal whose opening quote has been read.
  void ReadStringRest(int& current, std::string& collected);
  /// Consumes spaces, tabs and newlines from `current` on and gives back the
  /// first other character.
  void ConsumeWhiteSpace(int& current, std::string& collected);
  /// Counts the newlines of text taken from the input and takes the
  /// indentation of the line it ends on, as the scanner would have.
  void AccountFor(const std::string& consumed);
  int EndOfInput(std::string& text, const IgnoreRule& rule, const std::string& collected, int startLine);

  const CIgnoreCode& rules_;
  Scanner& scanner_;
  Diagnostics& diagnostics_;
  const std::string& inputPath_;
  // The end of input inside a rule is reported once, though a look-ahead
  // that gives the text back has it read a second time.
  bool endReported_ = false;
};

}  // namespace vrinst
