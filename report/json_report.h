// vrcov's own JSON report ("vrcov-report", version 1; described in
// docs/coverage-files.md, its schema in docs/vrcov-report.schema.json):
// everything vrcov knows of a run, per file its identity, functions, lines,
// decisions with their outcomes and MC/DC, the other paths and the
// exclusions.
#pragma once

#include <cstdint>
#include <string>

#include "report/mcdc.h"
#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

/// `criterion` decides which pairs show a condition (--mcdc); `timestamp`
/// in seconds since the epoch; `version` is vrcov's.
void JsonReport(const Coverage& coverage, McdcCriterion criterion, std::int64_t timestamp, const std::string& version,
                ReportText& out);

}  // namespace vrcov
