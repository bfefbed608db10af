// The exclusion markers users write for lcov and gcovr in their sources.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace vrcov {

struct Exclusions {
  /// Lines (from 1) whose paths are all excluded: LCOV_EXCL_LINE,
  /// GCOVR_EXCL_LINE, and the regions LCOV_EXCL_START .. LCOV_EXCL_STOP and
  /// GCOVR_EXCL_START .. GCOVR_EXCL_STOP, both marker lines included.
  std::set<int> lines;
  /// Lines whose decision outcomes only are excluded: LCOV_EXCL_BR_LINE,
  /// GCOVR_EXCL_BR_LINE and the _BR_START .. _BR_STOP regions.
  std::set<int> decisionLines;
};

/// Reads the markers of a source.  An unclosed region runs to the end of the
/// file; unmatched markers are described in `warnings` as "<line>: <what>".
Exclusions FindExclusions(const std::vector<std::string>& lines, std::vector<std::string>* warnings);

}  // namespace vrcov
