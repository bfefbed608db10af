/*
 * GatesFailed sums the figures of all files in one pass and then holds each total against its
 * floor; the floor per file is tested within the pass, so its messages come before those for the
 * whole run. Below alone decides whether a figure fails, and Needed asks it again for the
 * shortfall, so that a message cannot contradict the verdict it explains.
 */
#include "report/thresholds.h"

#include <cmath>

namespace vrcov {

namespace {

// Multiplies instead of dividing, so a total of zero needs no division, and a figure exactly at
// its floor passes. For 13 of 14 at 95%, 1300 is less than 1330, so it is below.
bool Below(long long covered, long long total, const Threshold& floor) {
  return floor.set && total > 0 && static_cast<double>(covered) * 100.0 < floor.percent * static_cast<double>(total);
}

// How many more would have reached the floor.
long long Needed(long long covered, long long total, const Threshold& floor) {
  // The rounded-up product is a first guess: 95% of 14 is 13.3, so 14, less the 13 covered, is 1.
  // Floating point may put it off by a little, so the loops below move it to the smallest n that
  // Below accepts.
  long long n = static_cast<long long>(std::ceil(floor.percent * static_cast<double>(total) / 100.0)) - covered;
  // Covering more than the floor asks for would make the guess negative; the search starts at zero
  // at the least.
  if (n < 0) n = 0;
  while (Below(covered + n, total, floor)) ++n;
  while (n > 0 && !Below(covered + n - 1, total, floor)) --n;
  return n;
}

std::string Plural(long long n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "line coverage 92.8% (13 of 14 statement lines) is below --fail-under-line
// 95%: 1 more statement line needed".
std::string Shortfall(const std::string& figure, long long covered, long long total, const std::string& one,
                      const std::string& many, const std::string& option, const Threshold& floor) {
  // The floor is printed as the user typed it, not from the parsed number. "more" is made part of
  // the noun, so that Plural gives "1 more path" or "3 more paths".
  return figure + " " + FormatPercent(covered, total) + " (" + std::to_string(covered) + " of " +
         Plural(total, one, many) + ") is below " + option + " " + floor.text + "%: " +
         Plural(Needed(covered, total, floor), "more " + one, "more " + many) + " needed";
}

// Branch sums have a type of their own here, as they are added up from the lines of a file and not
// taken from Figures.
struct Outcomes {
  long long total = 0;
  long long taken = 0;
};

Outcomes OutcomesOf(const FileCoverage& file) {
  Outcomes outcomes;
  for (const auto& [line, info] : FileLines(file, false)) {
    outcomes.total += info.outcomes;
    outcomes.taken += info.outcomesTaken;
  }
  return outcomes;
}

}  // namespace

std::vector<std::string> GatesFailed(const Coverage& coverage, const Gates& gates) {
  std::vector<std::string> failed;
  Figures total;
  Outcomes outcomes;
  ConditionFigures conditions;
  for (const FileCoverage& file : coverage.files) {
    Figures figures = FileFigures(file);
    total.Add(figures);
    // The findings are worked out only when this floor is set. Otherwise the sums stay at zero,
    // which does no harm, as Below is false for a floor that is not set.
    if (gates.mcdc.set)
      conditions.Add(FileConditionFigures(file, FileDecisionFindings(file, gates.mcdcCriterion), -1, true));
    if (gates.branches.set) {
      Outcomes of = OutcomesOf(file);
      outcomes.total += of.total;
      outcomes.taken += of.taken;
    }
    // Judged by this file's own figures, so a file can fail here while the whole run reaches its
    // floor. The display path in front tells which file it was.
    if (Below(figures.pathsCovered, figures.paths, gates.filePaths))
      failed.push_back(file.displayPath + ": " +
                       Shortfall("decision path coverage", figures.pathsCovered, figures.paths, "path", "paths",
                                 "--fail-under-file", gates.filePaths));
  }
  if (Below(total.pathsCovered, total.paths, gates.paths))
    failed.push_back(Shortfall("decision path coverage", total.pathsCovered, total.paths, "path", "paths",
                               "--fail-under", gates.paths));
  if (Below(total.linesCovered, total.lines, gates.lines))
    failed.push_back(Shortfall("line coverage", total.linesCovered, total.lines, "statement line", "statement lines",
                               "--fail-under-line", gates.lines));
  if (Below(outcomes.taken, outcomes.total, gates.branches))
    failed.push_back(Shortfall("branch coverage", outcomes.taken, outcomes.total, "decision outcome",
                               "decision outcomes", "--fail-under-branch", gates.branches));
  if (Below(total.functionsEntered, total.functions, gates.functions))
    failed.push_back(Shortfall("function coverage", total.functionsEntered, total.functions, "function", "functions", "--fail-under-function", gates.functions));
  if (Below(conditions.mcdcShown, conditions.mcdcConditions, gates.mcdc))
    failed.push_back(Shortfall("MC/DC", conditions.mcdcShown, conditions.mcdcConditions, "condition shown",
                               "conditions shown", "--fail-under-mcdc", gates.mcdc));
  return failed;
}

}  // namespace vrcov
