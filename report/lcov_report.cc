/*
 * Writes one tracefile record per source file: its functions, then its decision outcomes, then its
 * lines, each group closed by its totals of found and hit. LcovReport writes the source's name as
 * it is, so LcovCarries has to accept the coverage first.
 */
#include "report/lcov_report.h"

#include <map>
#include <set>

#include "report/text_forms.h"

namespace vrcov {

// Stops at the first such name; *error is set only when the result is false.
bool LcovCarries(const Coverage& coverage, std::string* error) {
  for (const FileCoverage& file : coverage.files)
    if (file.displayPath.find_first_of("\n\r") != std::string::npos) {
      *error = file.map.path + ": the LCOV report cannot name the source " + file.displayPath +
               ": a tracefile has no way to write a line break in a file name";
      return false;
    }
  return true;
}

void LcovReport(const Coverage& coverage, ReportText& out) {
  for (const FileCoverage& file : coverage.files) {
    out += "TN:\nSF:" + file.displayPath + "\n";
    int found = 0, hit = 0;
    std::set<std::string> used;
    // Gathered apart so that all FN lines come before the first FNDA line. Both use the same
    // unique name, which is what ties a count to its function.
    std::string fnda;
    for (const Function& function : file.map.functions) {
      // A function whose entry has no counter has no count to give, and one
      // no program compiled is not there: neither is listed.
      if (!FunctionInFigures(file, function.index)) continue;
      std::string name = UniqueFunctionName(function.name, &used);
      // The entry can be dereferenced because FunctionInFigures has let the function through.
      std::uint64_t count = file.Count(*EntryOf(file, function.index));
      out += "FN:" + std::to_string(function.line) + "," + name + "\n";
      fnda += "FNDA:" + std::to_string(count) + "," + name + "\n";
      ++found;
      if (count > 0) ++hit;
    }
    out += fnda + "FNF:" + std::to_string(found) + "\nFNH:" + std::to_string(hit) + "\n";

    // Outcomes of one decision share its block number; a decision never
    // reached gives "-" for each of them.
    std::map<int, std::uint64_t> decisionTotals;
    // Summed before any BRDA line is written, since "-" depends on all outcomes of the decision:
    // counts 0 and 7 are written as 0 and 7, counts 0 and 0 as two "-".
    for (const Probe& probe : file.map.probes)
      if (probe.decision != 0 && probe.counter >= 0 && !file.Excluded(probe) && !file.NotCompiled(probe))
        decisionTotals[probe.decision] += file.Count(probe);
    std::map<int, int> branchNumbers;
    int branches = 0, taken = 0;
    std::map<int, LineInfo> lines = FileLines(file, false);
    for (const auto& [line, info] : lines)
      for (const Probe* probe : info.probes) {
        if (probe->decision == 0) continue;
        std::uint64_t count = file.Count(*probe);
        out += "BRDA:" + std::to_string(line) + "," + std::to_string(probe->decision) + "," +
               std::to_string(branchNumbers[probe->decision]++) + "," +
               (decisionTotals[probe->decision] == 0 ? std::string("-") : std::to_string(count)) + "\n";
        ++branches;
        if (count > 0) ++taken;
      }
    out += "BRF:" + std::to_string(branches) + "\nBRH:" + std::to_string(taken) + "\n";
    int linesHit = 0;
    for (const auto& [line, info] : lines) {
      out += "DA:" + std::to_string(line) + "," + std::to_string(info.count) + "\n";
      if (info.count > 0) ++linesHit;
    }
    out += "LF:" + std::to_string(lines.size()) + "\nLH:" + std::to_string(linesHit) + "\nend_of_record\n";
  }
}

}  // namespace vrcov
