// What vrcov prints: the summary table, the uncovered paths, the paths that
// could not be counted.
#pragma once

#include <string>

#include "report/mcdc.h"
#include "report/model.h"

namespace vrcov {

/// The MC/DC figures and the conditions not shown follow `criterion`.
std::string TextReport(const Coverage& coverage, McdcCriterion criterion = McdcCriterion::kUniqueCause);

}  // namespace vrcov
