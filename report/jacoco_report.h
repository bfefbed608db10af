// The JaCoCo XML report (report.dtd, "-//JACOCO//DTD Report 1.1//EN"), as
// Java CI and code-review tools read it: a package per Java package (per
// directory for other files), a class per type of the functions' names
// (Outer::Inner::f is the method f of Outer$Inner; a C function is a
// method of the class named after its file), a sourcefile per file with a
// line element per counted line, and counters of the lines, the decision
// outcomes (BRANCH), the methods, the classes and the complexity.  There is
// no INSTRUCTION counter: the counts are of paths, not of instructions.
#pragma once

#include <cstdint>
#include <string>

#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

/// Names the first file whose name the XML cannot carry.
bool JacocoCarries(const Coverage& coverage, std::string* error);

/// `timestamp` in seconds since the epoch.
void JacocoReport(const Coverage& coverage, std::int64_t timestamp, ReportText& out);

}  // namespace vrcov
