// The Cobertura XML report (coverage-04.dtd): packages by directory, one
// class per source file, its functions as methods, its counted lines.
#pragma once

#include <cstdint>
#include <string>

#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

/// `timestamp` in seconds since the epoch; `version` is vrcov's.
void CoberturaReport(const Coverage& coverage, std::int64_t timestamp, const std::string& version, ReportText& out);

/// Names the first file whose name Cobertura's XML cannot carry: one that
/// is not UTF-8 or holds a control character other than TAB, LF and CR.
bool CoberturaCarries(const Coverage& coverage, std::string* error);

}  // namespace vrcov
