// The gates of a CI job: floors for the figures of the summary, each given
// as a percentage; a figure below its floor is named with how far it fell
// short.
#pragma once

#include <string>
#include <vector>

#include "report/mcdc.h"
#include "report/model.h"

namespace vrcov {

/// A floor a figure must reach: --fail-under PERCENT and its kin.
struct Threshold {
  bool set = false;
  double percent = 0;
  std::string text;  // as given
};

/// Every floor, by the figure it is for.  A figure with nothing to cover
/// (no paths, no lines, ...) is not below any floor.
struct Gates {
  Threshold paths;      // --fail-under: decision paths of the whole run
  Threshold lines;      // --fail-under-line: statement lines
  Threshold branches;   // --fail-under-branch: decision outcomes
  Threshold functions;  // --fail-under-function: functions entered
  Threshold filePaths;  // --fail-under-file: decision paths of each file
  Threshold mcdc;       // --fail-under-mcdc: conditions shown, by mcdcCriterion
  McdcCriterion mcdcCriterion = McdcCriterion::kUniqueCause;
};

/// One message per figure below its floor (per file for the file floor),
/// naming it, its value and how many more it needed; empty when every
/// figure reaches its floor.
std::vector<std::string> GatesFailed(const Coverage& coverage, const Gates& gates);

}  // namespace vrcov
