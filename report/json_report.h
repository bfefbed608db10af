// vrcov's own JSON report ("vrcov-report", version 1; described in
// docs/coverage-files.md, its schema in docs/vrcov-report.schema.json):
// everything vrcov knows of a run, per file its identity, functions, lines,
// decisions with their outcomes, the other paths and the exclusions.
#pragma once

#include <cstdint>
#include <string>

#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

/// `timestamp` in seconds since the epoch; `version` is vrcov's.
void JsonReport(const Coverage& coverage, std::int64_t timestamp, const std::string& version, ReportText& out);

}  // namespace vrcov
