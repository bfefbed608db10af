// The JSON tracefile gcovr reads with --add-tracefile (its format version
// 0.3): per source file its counted lines, each with its count and the
// counts of its decision outcomes as branches, and its functions with their
// entry counts.  gcovr then makes every report it has of the counts.
#pragma once

#include <string>

#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

/// Names the first file whose name JSON cannot carry: one that is not
/// UTF-8.  `format` names the report in the message.
bool JsonCarries(const Coverage& coverage, const std::string& format, std::string* error);

void GcovrJsonReport(const Coverage& coverage, ReportText& out);

}  // namespace vrcov
