#include "report/text_report.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vrcov {

namespace {

struct Row {
  std::string name;
  std::string functions;
  std::string paths;
  std::string cover;
  std::string lines;
  std::string excluded;
};

std::string Ratio(int covered, int total) { return std::to_string(covered) + "/" + std::to_string(total); }

Row FileRow(const std::string& name, const Figures& figures) {
  return {name,
          Ratio(figures.functionsEntered, figures.functions),
          Ratio(figures.pathsCovered, figures.paths),
          FormatPercent(figures.pathsCovered, figures.paths),
          Ratio(figures.linesCovered, figures.lines),
          std::to_string(figures.excluded)};
}

// "<file>:<line>: function f" for an entry, "<file>:<line>: if true: c" for
// an outcome.
std::string PathLine(const FileCoverage& file, const Probe& probe) {
  std::string text = ProbeText(file, probe);
  std::string line = file.displayPath + ":" + std::to_string(PlaceLine(file, probe)) + ": ";
  if (probe.kind == Kind::kEntry) return line + "function " + text;
  line += KindTakenSpelling(probe.kind, text);
  if (!SpellingHoldsText(probe.kind) && !text.empty()) line += ": " + text;
  return line;
}

std::string PadRight(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}
std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string TextReport(const Coverage& coverage) {
  std::vector<Row> rows;  // an empty name draws a rule
  Figures total;
  for (const FileCoverage& file : coverage.files) {
    Figures figures = FileFigures(file);
    total.Add(figures);
    rows.push_back(FileRow(Printable(file.displayPath), figures));
    // Overloads share their name: each is told by its line.
    std::map<std::string, int> named;
    for (const Function& function : file.map.functions) ++named[function.name];
    for (const Function& function : file.map.functions) {
      Figures of = FunctionFigures(file, function.index);
      std::string state = StateSpelling(StateOf(file, function.index));
      std::string name = Printable(function.name);
      if (named[function.name] > 1) name += " (line " + std::to_string(function.line) + ")";
      rows.push_back({"  " + name, state, Ratio(of.pathsCovered, of.paths),
                      FormatPercent(of.pathsCovered, of.paths), Ratio(of.linesCovered, of.lines), ""});
    }
    Figures outside = FunctionFigures(file, -1);
    if (outside.paths + outside.excluded + outside.notCounted > 0)
      rows.push_back({"  (outside functions)", "", Ratio(outside.pathsCovered, outside.paths),
                      FormatPercent(outside.pathsCovered, outside.paths), "", ""});
  }
  // Maps made before line counts have no statement lines: no column then.
  const bool withLines = HasStatementLines(coverage);
  Row header{"File / function", "Functions", "Paths", "Cover", "Lines", "Excluded"};
  Row totalRow = FileRow("TOTAL", total);
  std::size_t widths[6] = {0, 0, 0, 0, 0, 0};
  auto measure = [&widths](const Row& row) {
    widths[0] = std::max(widths[0], row.name.size());
    widths[1] = std::max(widths[1], row.functions.size());
    widths[2] = std::max(widths[2], row.paths.size());
    widths[3] = std::max(widths[3], row.cover.size());
    widths[4] = std::max(widths[4], row.lines.size());
    widths[5] = std::max(widths[5], row.excluded.size());
  };
  measure(header);
  measure(totalRow);
  for (const Row& row : rows) measure(row);
  auto format = [&widths, withLines](const Row& row) {
    std::string line = PadRight(row.name, widths[0]) + "  " + PadLeft(row.functions, widths[1]) + "  " +
                       PadLeft(row.paths, widths[2]) + "  " + PadLeft(row.cover, widths[3]) + "  ";
    if (withLines) line += PadLeft(row.lines, widths[4]) + "  ";
    line += PadLeft(row.excluded, widths[5]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
  };
  std::string rule(widths[0] + widths[1] + widths[2] + widths[3] + widths[5] + 8 + (withLines ? widths[4] + 2 : 0),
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

  std::vector<Uncovered> uncovered = UncoveredPaths(coverage);
  out += "\nUncovered paths: " + (uncovered.empty() ? std::string("none") : std::to_string(uncovered.size())) + "\n";
  for (const Uncovered& item : uncovered) out += UncoveredLine(*item.file, *item.probe) + "\n";

  if (total.notCompiled > 0) {
    out += "\nNot compiled (in no program that counted the file): " + std::to_string(total.notCompiled) + "\n";
    for (const FileCoverage& file : coverage.files) {
      std::vector<const Probe*> probes;
      for (const Probe& probe : file.map.probes)
        if (file.NotCompiled(probe)) probes.push_back(&probe);
      std::stable_sort(probes.begin(), probes.end(), [](const Probe* a, const Probe* b) { return a->line < b->line; });
      for (const Probe* probe : probes) out += PathLine(file, *probe) + "\n";
    }
  }
  if (total.notCounted > 0) {
    out += "\nNot counted: " + std::to_string(total.notCounted) + "\n";
    for (const FileCoverage& file : coverage.files) {
      std::vector<const Probe*> probes;
      for (const Probe& probe : file.map.probes)
        if (probe.counter < 0) probes.push_back(&probe);
      std::stable_sort(probes.begin(), probes.end(), [](const Probe* a, const Probe* b) { return a->line < b->line; });
      for (const Probe* probe : probes) out += UncoveredLine(file, *probe) + "\n";
    }
  }
  return out;
}

}  // namespace vrcov
