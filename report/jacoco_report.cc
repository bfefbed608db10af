#include "report/jacoco_report.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "report/packages.h"
#include "report/text_forms.h"

namespace vrcov {

namespace {

struct Counter {
  long long missed = 0;
  long long covered = 0;
  void Add(bool isCovered) { ++(isCovered ? covered : missed); }
};

// The counters of a method, a class, a file, a package or the report.
struct Counters {
  Counter lines, branches, complexity, methods, classes;
  void Add(const Counters& other) {
    for (auto [mine, theirs] : {std::pair{&lines, &other.lines}, {&branches, &other.branches},
                                {&complexity, &other.complexity}, {&methods, &other.methods},
                                {&classes, &other.classes}}) {
      mine->missed += theirs->missed;
      mine->covered += theirs->covered;
    }
  }
};

std::string CounterElements(const Counters& counters, bool withClasses, bool withMethods, const std::string& indent) {
  std::string out;
  auto element = [&](const char* type, const Counter& counter) {
    out += indent + "<counter type=\"" + type + "\" missed=\"" + std::to_string(counter.missed) + "\" covered=\"" +
           std::to_string(counter.covered) + "\"/>\n";
  };
  element("BRANCH", counters.branches);
  element("LINE", counters.lines);
  element("COMPLEXITY", counters.complexity);
  if (withMethods) element("METHOD", counters.methods);
  if (withClasses) element("CLASS", counters.classes);
  return out;
}

// A method's complexity, as JaCoCo counts it: 1 for the method (covered
// when it was entered) and, for each decision of n outcomes of which c
// were taken, n - 1, of which max(0, c - 1) are covered.
void AddComplexity(const FileCoverage& file, int function, bool entered, Counters* counters) {
  counters->complexity.Add(entered);
  std::map<int, std::pair<int, int>> decisions;  // outcomes, taken
  for (int index : file.ProbesOf(function)) {
    const Probe& probe = file.map.probes[index];
    if (probe.decision == 0 || probe.counter < 0 || file.NotCompiled(probe) || file.Excluded(probe)) continue;
    auto& [outcomes, taken] = decisions[probe.decision];
    ++outcomes;
    if (file.Count(probe) > 0) ++taken;
  }
  for (const auto& [decision, figures] : decisions) {
    auto [outcomes, taken] = figures;
    if (outcomes < 2) continue;
    long long covered = std::max(0, taken - 1);
    counters->complexity.covered += covered;
    counters->complexity.missed += outcomes - 1 - covered;
  }
}

// The class of a function: its name's types ("Outer::Inner::f" is of
// Outer$Inner), the file's own class for a name without them.
std::pair<std::string, std::string> ClassAndMethod(const std::string& name, const std::string& fileClass) {
  std::size_t last = name.rfind("::");
  if (last == std::string::npos) return {fileClass, name};
  std::string types = name.substr(0, last), type;
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (types.compare(i, 2, "::") == 0) {
      type += '$';
      ++i;
    } else {
      type += types[i];
    }
  }
  return {type, name.substr(last + 2)};
}

struct Method {
  const Function* function;
  std::string name;
  Counters counters;
};

struct ClassOfFile {
  std::vector<Method> methods;
  Counters counters;
};

// Everything a file gives the report: its classes with their methods, its
// counted lines and the file's counters.
struct FileOfReport {
  const FileCoverage* file;
  std::string name;  // the file name without its directory
  std::map<std::string, ClassOfFile> classes;
  std::map<int, LineInfo> lines;
  Counters counters;
};

FileOfReport Analyse(const FileCoverage& file) {
  FileOfReport out{&file, std::filesystem::path(file.displayPath).filename().string(), {}, FileLines(file, false), {}};
  // Names without types are of the file's class: its name (a.c and a.h
  // are two), a Java file's without the extension.
  std::string fileClass =
      file.map.language == "Java" ? std::filesystem::path(out.name).stem().string() : out.name;
  // The lines of each function: those of its statements and its probes.
  std::map<int, std::map<int, const LineInfo*>> linesOf;
  for (const auto& [line, info] : out.lines) {
    if (info.statement) linesOf[info.function][line] = &info;
    for (const Probe* probe : info.probes) linesOf[probe->function][line] = &info;
    out.counters.lines.Add(info.count > 0);
    out.counters.branches.covered += info.outcomesTaken;
    out.counters.branches.missed += info.outcomes - info.outcomesTaken;
  }
  for (const Function& function : file.map.functions) {
    if (!FunctionInFigures(file, function.index)) continue;
    bool entered = FunctionEntered(file, function.index);
    auto [type, name] = ClassAndMethod(function.name, fileClass);
    Method method{&function, name, {}};
    for (const auto& [line, info] : linesOf[function.index]) method.counters.lines.Add(info->count > 0);
    for (int index : file.ProbesOf(function.index)) {
      const Probe& probe = file.map.probes[index];
      if (probe.decision == 0 || probe.counter < 0 || file.NotCompiled(probe) || file.Excluded(probe)) continue;
      method.counters.branches.Add(file.Count(probe) > 0);
    }
    method.counters.methods.Add(entered);
    AddComplexity(file, function.index, entered, &method.counters);
    ClassOfFile& of = out.classes[type];
    of.counters.Add(method.counters);
    of.methods.push_back(std::move(method));
  }
  for (auto& [type, of] : out.classes) {
    of.counters.classes.Add(of.counters.methods.covered > 0);
    out.counters.methods.missed += of.counters.methods.missed;
    out.counters.methods.covered += of.counters.methods.covered;
    out.counters.complexity.missed += of.counters.complexity.missed;
    out.counters.complexity.covered += of.counters.complexity.covered;
    out.counters.classes.Add(of.counters.classes.covered > 0);
  }
  return out;
}

std::string VmName(std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  return name;
}

}  // namespace

bool JacocoCarries(const Coverage& coverage, std::string* error) {
  for (const FileCoverage& file : coverage.files)
    if (!XmlCarries(file.displayPath, "JaCoCo", error)) {
      *error = file.map.path + ": " + *error;
      return false;
    }
  return true;
}

// The counters of a package and of the report come after the elements they
// sum up, so that each file is analysed and written in turn: its classes,
// then its sourcefile.
void JacocoReport(const Coverage& coverage, std::int64_t timestamp, ReportText& out) {
  std::map<std::string, std::vector<const FileCoverage*>> packages;
  for (const FileCoverage& file : coverage.files) packages[VmName(PackageOf(file))].push_back(&file);
  std::string name = coverage.root.empty() ? "vrcov" : std::filesystem::path(coverage.root).filename().string();
  if (name.empty()) name = "vrcov";
  std::string time = std::to_string(timestamp * 1000);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<!DOCTYPE report PUBLIC \"-//JACOCO//DTD Report 1.1//EN\" \"report.dtd\">\n"
         "<report name=\"" + XmlEscape(name) + "\">\n"
         "  <sessioninfo id=\"vrcov\" start=\"" + time + "\" dump=\"" + time + "\"/>\n";
  Counters total;
  for (const auto& [package, files] : packages) {
    Counters ofPackage;
    out += "  <package name=\"" + XmlEscape(package) + "\">\n";
    std::string prefix = package.empty() ? "" : package + "/";
    for (const FileCoverage* file : files) {
      FileOfReport analysed = Analyse(*file);
      for (const auto& [type, of] : analysed.classes) {
        out += "    <class name=\"" + XmlEscape(prefix + type) + "\" sourcefilename=\"" + XmlEscape(analysed.name) +
               "\">\n";
        for (const Method& method : of.methods)
          out += "      <method name=\"" + XmlEscape(method.name) + "\" desc=\"\" line=\"" +
                 std::to_string(method.function->line) + "\">\n" +
                 CounterElements(method.counters, false, true, "        ") + "      </method>\n";
        out += CounterElements(of.counters, true, true, "      ") + "    </class>\n";
      }
      // Each file's classes, then the file.
      out += "    <sourcefile name=\"" + XmlEscape(analysed.name) + "\">\n";
      for (const auto& [line, info] : analysed.lines)
        out += "      <line nr=\"" + std::to_string(line) + "\" mi=\"" + (info.count > 0 ? "0" : "1") +
                       "\" ci=\"" + (info.count > 0 ? "1" : "0") + "\" mb=\"" +
                       std::to_string(info.outcomes - info.outcomesTaken) + "\" cb=\"" +
                       std::to_string(info.outcomesTaken) + "\"/>\n";
      out += CounterElements(analysed.counters, true, true, "      ") + "    </sourcefile>\n";
      ofPackage.Add(analysed.counters);
    }
    out += CounterElements(ofPackage, true, true, "    ") + "  </package>\n";
    total.Add(ofPackage);
  }
  out += CounterElements(total, true, true, "  ") + "</report>\n";
}

}  // namespace vrcov
