// Line directives that make an instrumented C or C++ copy speak of its
// original: diagnostics, __LINE__, __FILE__ and debug line tables then name
// the user's file and line, although the copy holds extra lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrinst::launcher {

/// Reads vrinst's record of original lines (docs/build-integration.md): for
/// each line of the copy (0-based), the original line it comes from (from
/// 1), at most `originalLines`.  False when the text is no complete record.
bool ReadLineRecord(std::string_view text, long originalLines, std::vector<long>& lines);

/// The number of lines of a text, as compilers count them.
long CountLines(std::string_view text);

/// The copy with `#line` directives inserted wherever the compiler's idea of
/// the current line would otherwise differ from the original's, which
/// `lines` gives (as ReadLineRecord reads it); lines that hold nothing but
/// blanks or a comment need none.
/// `presumedName` is the file name the directives give (the source as the
/// build named it). The original's own `#line` directives are honoured.
/// Directives go only where one may stand: never inside a comment, a string
/// or raw string literal, or after a line that ends with a backslash.
std::string AddLineDirectives(std::string_view original, std::string_view copy, const std::vector<long>& lines,
                              std::string_view presumedName);

}  // namespace vrinst::launcher
