// SonarQube's generic test coverage report: per source file a lineToCover
// for every counted line, with whether it ran and, where decision outcomes
// are, how many of them there are and how many were taken.
#pragma once

#include <string>

#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

/// Names the first file whose name the XML cannot carry.
bool SonarQubeCarries(const Coverage& coverage, std::string* error);

void SonarQubeReport(const Coverage& coverage, ReportText& out);

}  // namespace vrcov
