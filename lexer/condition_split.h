// The conditions of a decision: the text of an if, while, do-while or for
// condition cut at its top-level && and || (and C++'s `and` and `or`),
// through parentheses and `!`, with the scanner's tokens, so that literals
// and comments are never cut.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexer/scanner.h"
#include "lexer/token_codes.h"

namespace vrinst {

/// What a decision is made of.  `conditions` holds, for each condition from
/// the left, its first byte and the byte after its last in the text; the
/// text between two of them (and before the first, after the last) is the
/// glue: operators, parentheses, blanks and comments.  `structure` is the
/// decision over condition numbers in the grammar
///   E := K | !E | (E&&E) | (E||E)
/// with left-associative chains nested to the left: "a && !(b || c)" gives
/// "(1&&!(2||3))".  A text that is one condition, or that the splitter does
/// not cut (see SplitConditions), is one condition spanning the whole text,
/// with the structure "1".
struct DecisionConditions {
  std::vector<std::pair<std::size_t, std::size_t>> conditions;
  std::string structure;
};

/// Splits condition texts; keeps one scanner for all of them.
class ConditionSplitter {
 public:
  ConditionSplitter();
  ~ConditionSplitter();

  /// The conditions of `text` in `language` (LANGUAGE_C, LANGUAGE_CPP or
  /// LANGUAGE_JAVA).  The text is one condition when && and || are not its
  /// operators of lowest precedence (an assignment, a comma or ?: stands at
  /// its top level), or when it holds a directive line, a `;` outside
  /// braces, an unbalanced bracket or an unclosed literal, an operand left
  /// empty, or anything else the splitter cannot read with certainty.
  DecisionConditions Split(int language, std::string_view text);

 private:
  struct Work;  // the tokens and the parse, kept from call to call
  Scanner scanner_;
  std::unique_ptr<Work> work_;
};

}  // namespace vrinst
