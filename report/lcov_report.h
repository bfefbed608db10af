// The LCOV tracefile (see geninfo(1)): one record per source file with its
// functions (FN, FNDA), decision outcomes (BRDA) and counted lines (DA).
#pragma once

#include <string>

#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

void LcovReport(const Coverage& coverage, ReportText& out);

}  // namespace vrcov
