// What vrcov prints: the summary table, the uncovered paths, the paths that
// could not be counted.
#pragma once

#include <string>

#include "report/model.h"

namespace vrcov {

std::string TextReport(const Coverage& coverage);

}  // namespace vrcov
