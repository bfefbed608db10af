// The exclusion markers users write for lcov and gcovr in their sources.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace vrcov {

/// The lines (from 1) excluded by LCOV_EXCL_LINE, GCOVR_EXCL_LINE and the
/// regions from LCOV_EXCL_START to LCOV_EXCL_STOP (GCOVR_EXCL_START to
/// GCOVR_EXCL_STOP), both marker lines included.  An unclosed region runs to
/// the end of the file; unmatched markers are described in `warnings` as
/// "<line>: <what>".
std::set<int> ExcludedLines(const std::vector<std::string>& lines, std::vector<std::string>* warnings);

}  // namespace vrcov
