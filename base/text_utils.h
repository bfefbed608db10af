// Text utilities used on names and conditions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrinst {

/// Removes leading and trailing characters of `set`.
std::string Trim(std::string_view text, std::string_view set);
/// Removes every // comment with the line break that ends it and every /* */
/// comment, left to right, without regard to string literals.
std::string StripComments(std::string_view text);
/// Removes every line-break character.
std::string RemoveNewlines(std::string_view text);
/// Joins with `separator` between consecutive entries.
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
/// True when the text holds a character other than line break, blank and tab.
bool HasNonBlank(std::string_view text);
/// True when the text, past blanks, comments and parentheses, is a literal
/// that is always true: `true`, or an integer other than 0 (1, 1u, 0x1L).
bool IsTrueLiteral(std::string_view text);

}  // namespace vrinst
