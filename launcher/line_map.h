// Line directives that make an instrumented C or C++ copy speak of its
// original: diagnostics, __LINE__, __FILE__ and debug line tables then name
// the user's file and line, although the copy holds extra lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrinst::launcher {

/// For each line of `copy` (0-based), the 0-based line of `original` it
/// stands for, or -1 for a line the instrumentation added. The copy is
/// taken to be the original with lines added and some lines changed: lines
/// equal in both are matched in order (unique lines first, then the longest
/// common run between them), and a changed line is paired with the most
/// similar unmatched copy line in its gap.
std::vector<long> AlignLines(std::string_view original, std::string_view copy);

/// The copy with `#line` directives inserted wherever the compiler's idea of
/// the current line would otherwise differ from the original's. A line the
/// instrumentation added takes the number of the original line before it.
/// `presumedName` is the file name the directives give (the source as the
/// build named it). The original's own `#line` directives are honoured.
/// Directives go only where one may stand: never inside a comment, a string
/// or raw string literal, or after a line that ends with a backslash.
std::string AddLineDirectives(std::string_view original, std::string_view copy, std::string_view presumedName);

}  // namespace vrinst::launcher
