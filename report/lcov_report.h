// The LCOV tracefile (see geninfo(1)): one record per source file with its
// functions (FN, FNDA), decision outcomes (BRDA) and counted lines (DA).
#pragma once

#include <string>

#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

/// Names the first file whose name an LCOV tracefile cannot carry: one with
/// a line break, which would end its SF line.
bool LcovCarries(const Coverage& coverage, std::string* error);
void LcovReport(const Coverage& coverage, ReportText& out);

}  // namespace vrcov
