// The HTML report: index.html with a table of the files and their coverage
// bars, and one page per source file with its text, each line's count and
// the outcomes of the line, those never taken in red.  Plain HTML and CSS in
// each page; nothing is fetched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/mcdc.h"
#include "report/model.h"
#include "report/report_files.h"

namespace vrcov {

/// The pages' file names inside the report directory, index.html first.
std::vector<std::string> HtmlPageNames(const Coverage& coverage);
/// Writes page number `page` of HtmlPageNames; a file's page shows its
/// decisions of several conditions by `criterion`.
void HtmlPage(const Coverage& coverage, std::size_t page, std::int64_t timestamp, const std::string& version,
              ReportText& out, McdcCriterion criterion = McdcCriterion::kUniqueCause);

}  // namespace vrcov
