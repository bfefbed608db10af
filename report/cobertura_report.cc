#include "report/cobertura_report.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "report/packages.h"
#include "report/text_forms.h"

namespace vrcov {

namespace {

// Branches are tallied by outcome, not by decision: a line with two outcomes, one of them taken,
// adds 2 to `branches` and 1 to `branchesHit`.
struct Counts {
  long long lines = 0, linesHit = 0, branches = 0, branchesHit = 0;
  void Add(const Counts& other) {
    lines += other.lines;
    linesHit += other.linesHit;
    branches += other.branches;
    branchesHit += other.branchesHit;
  }
};

// A rate of nothing to cover is 1: nothing was missed.
std::string Rate(long long covered, long long total) {
  // Also keeps 0/0 away from the division below, which would print as nan. Otherwise 2 of 3 gives
  // "0.6667".
  if (total == 0) return "1";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(covered) / static_cast<double>(total));
  return text;
}

std::string Rates(const Counts& counts) {
  return "line-rate=\"" + Rate(counts.linesHit, counts.lines) + "\" branch-rate=\"" +
         Rate(counts.branchesHit, counts.branches) + "\"";
}

// A file's lines (a map) or a function's (a FunctionLines list).
template <typename Lines>
Counts CountLines(const Lines& lines) {
  Counts counts;
  for (const auto& [line, info] : lines) {
    ++counts.lines;
    if (info.count > 0) ++counts.linesHit;
    counts.branches += info.outcomes;
    counts.branchesHit += info.outcomesTaken;
  }
  return counts;
}

std::string LineElement(int line, const LineInfo& info, const std::string& indent) {
  std::string out = indent + "<line number=\"" + std::to_string(line) + "\" hits=\"" + std::to_string(info.count) + "\"";
  // A line without outcomes is complete here. Past this point `outcomes` is not zero, which the
  // division below needs.
  if (info.outcomes == 0) return out + " branch=\"false\"/>\n";
  // Integer division rounds down: 199 of 200 gives 99%, so 100% does not appear while an outcome
  // is still missed.
  std::string percent = std::to_string(info.outcomesTaken * 100 / info.outcomes) + "%";
  return out + " branch=\"true\" condition-coverage=\"" + percent + " (" + std::to_string(info.outcomesTaken) + "/" +
         std::to_string(info.outcomes) + ")\">\n" + indent + "  <conditions>\n" + indent +
         "    <condition number=\"0\" type=\"jump\" coverage=\"" + percent + "\"/>\n" + indent + "  </conditions>\n" +
         indent + "</line>\n";
}

// The lines of each function: those of its probes and statements.
// The lines of each function, in order, as references into the file's: a
// copy of each would double what a large file takes.
struct LineRef {
  int line;
  const LineInfo& info;
};
std::map<int, std::vector<LineRef>> FunctionLines(const std::map<int, LineInfo>& lines) {
  std::map<int, std::vector<LineRef>> byFunction;
  auto add = [&byFunction](int function, int line, const LineInfo& info) {
    std::vector<LineRef>& own = byFunction[function];
    if (own.empty() || own.back().line != line) own.push_back({line, info});
  };
  for (const auto& [line, info] : lines) {
    if (info.statement) add(info.function, line, info);
    for (const Probe* probe : info.probes) add(probe->function, line, info);
  }
  return byFunction;
}

}  // namespace

bool CoberturaCarries(const Coverage& coverage, std::string* error) {
  for (const FileCoverage& file : coverage.files)
    if (!XmlCarries(file.displayPath, "Cobertura", error)) {
      *error = file.map.path + ": " + *error;
      return false;
    }
  return true;
}

// The rates of a package and of the whole run come before the elements they
// sum up: the figures of every file are counted first, so that the elements
// can be written out as they are made.
void CoberturaReport(const Coverage& coverage, std::int64_t timestamp, const std::string& version, ReportText& out) {
  std::map<std::string, std::vector<const FileCoverage*>> packages;
  std::map<const FileCoverage*, Counts> ofFile;
  Counts total;
  for (const FileCoverage& file : coverage.files) {
    packages[PackageOf(file)].push_back(&file);
    total.Add(ofFile[&file] = CountLines(FileLines(file, false)));
  }
  std::string source = coverage.root.empty() ? std::filesystem::current_path().string() : coverage.root;
  out += "<?xml version=\"1.0\" ?>\n"
         "<!DOCTYPE coverage SYSTEM \"http://cobertura.sourceforge.net/xml/coverage-04.dtd\">\n"
         "<coverage " + Rates(total) + " lines-covered=\"" + std::to_string(total.linesHit) + "\" lines-valid=\"" +
         std::to_string(total.lines) + "\" branches-covered=\"" + std::to_string(total.branchesHit) +
         "\" branches-valid=\"" + std::to_string(total.branches) + "\" complexity=\"0\" version=\"" +
         XmlEscape(version) + "\" timestamp=\"" + std::to_string(timestamp) + "\">\n"
         "  <sources>\n    <source>" + XmlEscape(source) + "</source>\n  </sources>\n  <packages>\n";
  for (const auto& [package, files] : packages) {
    Counts ofPackage;
    for (const FileCoverage* file : files) ofPackage.Add(ofFile[file]);
    out += "    <package name=\"" + XmlEscape(package) + "\" " + Rates(ofPackage) +
           " complexity=\"0\">\n      <classes>\n";
    for (const FileCoverage* file : files) {
      std::map<int, LineInfo> lines = FileLines(*file, false);
      std::map<int, std::vector<LineRef>> byFunction = FunctionLines(lines);
      std::string name = std::filesystem::path(file->displayPath).filename().string();
      out += "        <class name=\"" + XmlEscape(name) + "\" filename=\"" + XmlEscape(file->displayPath) + "\" " +
             Rates(ofFile[file]) + " complexity=\"0\">\n          <methods>\n";
      for (const Function& function : file->map.functions) {
        if (!FunctionInFigures(*file, function.index)) continue;
        std::vector<LineRef> own = byFunction[function.index];
        // Readers expect a line in every method: one whose lines are all
        // excluded (or that has none of its own) gets its head's, with its
        // entry count.
        LineInfo head;
        if (own.empty()) {
          head.count = file->Count(*EntryOf(*file, function.index));
          own.push_back({function.line, head});
        }
        out += "            <method name=\"" + XmlEscape(function.name) + "\" signature=\"\" " +
               Rates(CountLines(own)) + " complexity=\"0\">\n              <lines>\n";
        for (const auto& [line, info] : own) out += LineElement(line, info, "                ");
        out += "              </lines>\n            </method>\n";
      }
      out += "          </methods>\n          <lines>\n";
      for (const auto& [line, info] : lines) out += LineElement(line, info, "            ");
      out += "          </lines>\n        </class>\n";
    }
    out += "      </classes>\n    </package>\n";
  }
  out += "  </packages>\n</coverage>\n";
}

}  // namespace vrcov
