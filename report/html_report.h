// The HTML report: index.html with a table of the files and their coverage
// bars, and one page per source file with its text, each line's count and
// the outcomes of the line, those never taken in red.  Plain HTML and CSS in
// each page; nothing is fetched.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/model.h"

namespace vrcov {

/// Creates the report directory (and its parents) when absent.
bool PrepareHtmlDirectory(const std::string& dir, std::string* error);

/// The pages as (file name inside the directory, content), index.html first.
std::vector<std::pair<std::string, std::string>> HtmlReport(const Coverage& coverage, std::int64_t timestamp,
                                                            const std::string& version);

}  // namespace vrcov
