/*
 * Builds the whole report as one string. A first pass over the files collects the table's rows,
 * the totals and the conditions not shown; the table can be drawn only after that, since its
 * column widths depend on all rows. The lists follow: uncovered paths merged with the conditions
 * not shown, then paths not compiled and paths not counted. The per-file results are held in the
 * order of `coverage.files`, and later steps find them by index, so that order must stay the same
 * throughout.
 */
#include "report/text_report.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vrcov {

namespace {

// The cells of one table line, already formatted, so that their sizes give the column widths. An
// empty cell leaves its column blank.
struct Row {
  std::string name;
  // Entered and total functions in the row of a file or of the total, but the function's state in
  // the row of a function.
  std::string functions;
  std::string paths;
  std::string cover;
  std::string lines;
  std::string excluded;
  std::string mcdc;
  std::string conditions;
};

// Nothing is divided, so a total of zero is simply "0/0".
std::string Ratio(int covered, int total) { return std::to_string(covered) + "/" + std::to_string(total); }

Row FileRow(const std::string& name, const Figures& figures, const ConditionFigures& conditions) {
  return {name,
          Ratio(figures.functionsEntered, figures.functions),
          Ratio(figures.pathsCovered, figures.paths),
          FormatPercent(figures.pathsCovered, figures.paths),
          Ratio(figures.linesCovered, figures.lines),
          std::to_string(figures.excluded),
          Ratio(conditions.mcdcShown, conditions.mcdcConditions),
          Ratio(conditions.conditionsCovered, conditions.conditions)};
}

// "<file>:<line>: function f" for an entry, "<file>:<line>: if true: c" for
// an outcome.
std::string PathLine(const FileCoverage& file, const Probe& probe) {
  // The place comes first for both forms. An outcome's text is added after the spelling of its
  // kind only when that spelling does not already hold it, else it would stand there twice.
  std::string text = ProbeText(file, probe);
  std::string line = file.displayPath + ":" + std::to_string(PlaceLine(file, probe)) + ": ";
  if (probe.kind == Kind::kEntry) return line + "function " + text;
  line += KindTakenSpelling(probe.kind, text);
  if (!SpellingHoldsText(probe.kind) && !text.empty()) line += ": " + text;
  return line;
}

// The size is compared first because the subtraction is unsigned: for a text wider than `width` it
// would wrap to a huge count.
std::string PadRight(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}
std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string TextReport(const Coverage& coverage, McdcCriterion criterion) {
  std::vector<Row> rows;  // an empty name draws a rule
  Figures total;
  ConditionFigures totalConditions;
  // The conditions not shown are listed with the uncovered paths.
  std::vector<std::vector<UnshownCondition>> unshown;
  bool withConditions = false;
  for (const FileCoverage& file : coverage.files) {
    std::vector<DecisionFindings> findings = FileDecisionFindings(file, criterion);
    // Pushed once for every file, also when the list is empty, since the merge below takes
    // unshown[f] for coverage.files[f].
    unshown.push_back(UnshownConditions(file, findings));
    // One file with conditions is enough to show both condition columns for the whole table; the
    // other files then have their ratios in them too.
    if (!file.map.conditionDecisions.empty()) withConditions = true;
    Figures figures = FileFigures(file);
    ConditionFigures conditions = FileConditionFigures(file, findings, -1, true);
    total.Add(figures);
    totalConditions.Add(conditions);
    rows.push_back(FileRow(Printable(file.displayPath), figures, conditions));
    // Overloads share their name: each is told by its line.
    std::map<std::string, int> named;
    for (const Function& function : file.map.functions) ++named[function.name];
    for (const Function& function : file.map.functions) {
      Figures of = FunctionFigures(file, function.index);
      ConditionFigures ofConditions = FileConditionFigures(file, findings, function.index, false);
      std::string state = StateSpelling(StateOf(file, function.index));
      std::string name = Printable(function.name);
      if (named[function.name] > 1) name += " (line " + std::to_string(function.line) + ")";
      // The blanks in front set functions under their file. The cell for excluded paths stays
      // empty; that figure is given for the file and the total.
      rows.push_back({"  " + name, state, Ratio(of.pathsCovered, of.paths),
                      FormatPercent(of.pathsCovered, of.paths), Ratio(of.linesCovered, of.lines), "",
                      Ratio(ofConditions.mcdcShown, ofConditions.mcdcConditions),
                      Ratio(ofConditions.conditionsCovered, ofConditions.conditions)});
    }
    Figures outside = FunctionFigures(file, -1);
    // The index -1 with false takes the conditions outside functions, while the file's own row
    // above passes true with it to get the figures that go into the total.
    ConditionFigures outsideConditions = FileConditionFigures(file, findings, -1, false);
    // Excluded and uncounted paths call for the row too, so it can appear with "0/0" as its paths.
    if (outside.paths + outside.excluded + outside.notCounted > 0)
      rows.push_back({"  (outside functions)", "", Ratio(outside.pathsCovered, outside.paths),
                      FormatPercent(outside.pathsCovered, outside.paths), "", "",
                      Ratio(outsideConditions.mcdcShown, outsideConditions.mcdcConditions),
                      Ratio(outsideConditions.conditionsCovered, outsideConditions.conditions)});
  }
  // Maps made before line counts have no statement lines: no column then;
  // maps made without conditions (VRN_MCDC=off, an earlier kit) no MC/DC
  // and condition columns.
  const bool withLines = HasStatementLines(coverage);
  Row header{"File / function", "Functions", "Paths", "Cover", "Lines", "Excluded", "MC/DC", "Conditions"};
  Row totalRow = FileRow("TOTAL", total, totalConditions);
  // One width per member of Row, in the order of its members; measure, format and the rule all use
  // the same indexes, so a new column has to be added in each of them.
  std::size_t widths[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  auto measure = [&widths](const Row& row) {
    widths[0] = std::max(widths[0], row.name.size());
    widths[1] = std::max(widths[1], row.functions.size());
    widths[2] = std::max(widths[2], row.paths.size());
    widths[3] = std::max(widths[3], row.cover.size());
    widths[4] = std::max(widths[4], row.lines.size());
    widths[5] = std::max(widths[5], row.excluded.size());
    widths[6] = std::max(widths[6], row.mcdc.size());
    widths[7] = std::max(widths[7], row.conditions.size());
  };
  // The header and the total are measured like the other rows, so no cell is wider than its
  // column.
  measure(header);
  measure(totalRow);
  for (const Row& row : rows) measure(row);
  // Reads `widths` by reference, so it may run only after every row was measured. Blanks at the
  // end of a line are cut, as an empty last cell would leave its padding there.
  auto format = [&widths, withLines, withConditions](const Row& row) {
    std::string line = PadRight(row.name, widths[0]) + "  " + PadLeft(row.functions, widths[1]) + "  " +
                       PadLeft(row.paths, widths[2]) + "  " + PadLeft(row.cover, widths[3]) + "  ";
    if (withLines) line += PadLeft(row.lines, widths[4]) + "  ";
    line += PadLeft(row.excluded, widths[5]);
    if (withConditions) line += "  " + PadLeft(row.mcdc, widths[6]) + "  " + PadLeft(row.conditions, widths[7]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
  };
  // As long as a full line: the 8 is the four gaps of two blanks between the five columns that
  // always appear. Widths of 20, 9, 5, 6 and 8 give 56; a lines column of 5 adds 7, and the
  // condition columns add their widths and two more gaps.
  std::string rule(widths[0] + widths[1] + widths[2] + widths[3] + widths[5] + 8 + (withLines ? widths[4] + 2 : 0) +
                       (withConditions ? widths[6] + widths[7] + 4 : 0),
                   '-');
  rule += "\n";

  std::string mode = ModesOf(coverage);
  std::string out = "Decision path coverage, probe mode " + mode;
  if (mode.find("flag") != std::string::npos) out += " (flag mode counts processes, not executions)";
  out += "\n" + format(header) + rule;
  for (const Row& row : rows) out += format(row);
  out += rule + format(totalRow);

  if (total.linesNotCounted > 0)
    out += "Statement lines without a count: " + std::to_string(total.linesNotCounted) +
           " (between conditional directives, or on paths no probe counts)\n";

  if (withConditions) {
    out += "MC/DC (" + std::string(McdcCriterionName(criterion)) + "): " +
           Ratio(totalConditions.mcdcShown, totalConditions.mcdcConditions) + " conditions shown, " +
           FormatPercent(totalConditions.mcdcShown, totalConditions.mcdcConditions) + "; conditions seen true and false: " +
           Ratio(totalConditions.conditionsCovered, totalConditions.conditions) + "\n";
    if (totalConditions.withoutVectors > 0)
      out += "Decisions recorded by their conditions alone (condition coverage, no MC/DC): " +
             std::to_string(totalConditions.withoutVectors) + "\n";
  }

  // The uncovered paths and the conditions not shown, by file and line;
  // the head counts each kind apart.
  std::vector<Uncovered> uncovered = UncoveredPaths(coverage);
  std::size_t conditionsNotShown = 0;
  // Counts over all files before any is listed, because the head line comes first.
  for (const auto& ofFile : unshown) conditionsNotShown += ofFile.size();
  out += "\nUncovered paths: " + (uncovered.empty() ? std::string("none") : std::to_string(uncovered.size()));
  if (conditionsNotShown > 0) out += ", MC/DC conditions not shown: " + std::to_string(conditionsNotShown);
  out += "\n";
  // Runs on through all files and is not reset, so the merge relies on UncoveredPaths giving the
  // paths grouped by file in the order of `coverage.files`. A path of a file out of that order
  // would stop the listing there.
  std::size_t next = 0;
  for (std::size_t f = 0; f < coverage.files.size(); ++f) {
    const FileCoverage& file = coverage.files[f];
    std::size_t m = 0;
    const std::vector<UnshownCondition>& conditions = unshown[f];
    // Pointers into `unshown`, which does not change any more, so sorting moves no texts.
    std::vector<const UnshownCondition*> sorted;
    for (const UnshownCondition& item : conditions) sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const UnshownCondition* a, const UnshownCondition* b) { return a->line < b->line; });
    // Files are told apart by address: `uncovered` must point into this very `coverage`, not into
    // a copy.
    for (; next < uncovered.size() && uncovered[next].file == &file; ++next) {
      // Conditions from lines before this path go out first; on the same line the path comes
      // first. With conditions at 3, 7 and 12 and a path at 7, the order is condition 3, path 7,
      // condition 7, condition 12.
      int line = uncovered[next].probe->line;
      for (; m < sorted.size() && sorted[m]->line < line; ++m)
        out += sorted[m]->text + "\n" + (sorted[m]->hint.empty() ? "" : sorted[m]->hint + "\n");
      out += UncoveredLine(file, *uncovered[next].probe) + "\n";
    }
    // What is left lies at or after the last uncovered path; for a file without uncovered paths it
    // is the whole list.
    for (; m < sorted.size(); ++m) out += sorted[m]->text + "\n" + (sorted[m]->hint.empty() ? "" : sorted[m]->hint + "\n");
  }

  if (total.notCompiled > 0) {
    out += "\nNot compiled (in no program that counted the file): " + std::to_string(total.notCompiled) + "\n";
    for (const FileCoverage& file : coverage.files) {
      std::vector<const Probe*> probes;
      for (const Probe& probe : file.map.probes)
        if (file.NotCompiled(probe)) probes.push_back(&probe);
      // Stable, so that probes of one line, such as the outcomes of one decision, keep the order
      // they have in the map.
      std::stable_sort(probes.begin(), probes.end(), [](const Probe* a, const Probe* b) { return a->line < b->line; });
      for (const Probe* probe : probes) out += PathLine(file, *probe) + "\n";
    }
  }
  if (total.notCounted > 0) {
    out += "\nNot counted: " + std::to_string(total.notCounted) + "\n";
    for (const FileCoverage& file : coverage.files) {
      std::vector<const Probe*> probes;
      // A negative counter marks a probe that has nothing to count it; such probes are listed
      // apart from the uncovered ones.
      for (const Probe& probe : file.map.probes)
        if (probe.counter < 0) probes.push_back(&probe);
      std::stable_sort(probes.begin(), probes.end(), [](const Probe* a, const Probe* b) { return a->line < b->line; });
      for (const Probe* probe : probes) out += UncoveredLine(file, *probe) + "\n";
    }
  }
  return out;
}

}  // namespace vrcov
