/*
 * Streams the report into `out` piece by piece, files in the order of `coverage`, so nothing but
 * the piece at hand is built here. XmlEscape puts replacements where a path holds what XML cannot
 * carry; SonarQubeCarries is the separate check that tells whether a path would be altered so.
 */
#include "report/sonarqube_report.h"

#include "report/text_forms.h"

namespace vrcov {

bool SonarQubeCarries(const Coverage& coverage, std::string* error) {
  for (const FileCoverage& file : coverage.files)
    if (!XmlCarries(file.displayPath, "SonarQube", error)) {
      *error = file.map.path + ": " + *error;
      return false;
    }
  return true;
}

void SonarQubeReport(const Coverage& coverage, ReportText& out) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<coverage version=\"1\">\n";
  for (const FileCoverage& file : coverage.files) {
    out += "  <file path=\"" + XmlEscape(file.displayPath) + "\">\n";
    for (const auto& [line, info] : FileLines(file, false)) {
      out += "    <lineToCover lineNumber=\"" + std::to_string(line) + "\" covered=\"" +
             (info.count > 0 ? "true" : "false") + "\"";
      // A line without decision outcomes gets neither attribute; one with 4 outcomes of which 3
      // were taken gets branchesToCover 4 and coveredBranches 3.
      if (info.outcomes > 0)
        out += " branchesToCover=\"" + std::to_string(info.outcomes) + "\" coveredBranches=\"" +
               std::to_string(info.outcomesTaken) + "\"";
      out += "/>\n";
    }
    out += "  </file>\n";
  }
  out += "</coverage>\n";
}

}  // namespace vrcov
