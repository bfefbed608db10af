// vrcov: the report tool.  Reads the data files and the maps, merges the
// counts, prints the summary and the uncovered paths, writes the reports.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "report/cobertura_report.h"
#include "report/gcovr_json_report.h"
#include "report/html_report.h"
#include "report/jacoco_report.h"
#include "report/json_report.h"
#include "report/lcov_report.h"
#include "report/merge.h"
#include "report/model.h"
#include "report/options.h"
#include "report/path_filter.h"
#include "report/report_files.h"
#include "report/sonarqube_report.h"
#include "report/text_report.h"
#include "report/thresholds.h"

#ifndef VRCOV_VERSION
#define VRCOV_VERSION "0"
#endif

namespace {

// Names in messages come from the command line and from maps: they are
// written Printable, one message a line.
void PrintError(const std::string& text) {
  std::string line = "vrcov: " + vrcov::Printable(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// SOURCE_DATE_EPOCH, when set, makes the reports reproducible.
std::int64_t ReportTime() {
  // An unset, empty or not fully numeric value such as "12x" falls through to the current time.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    long long value = std::strtoll(epoch, &end, 10);
    if (*end == '\0') return value;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

// Every file the reports are made from, and every source a map names (read
// or not): no report may take its place.
std::vector<std::string> Inputs(const vrcov::Options& options, const vrcov::Coverage& coverage) {
  std::vector<std::string> inputs = options.dataFiles;
  for (const vrcov::FileCoverage& file : coverage.files) {
    inputs.push_back(file.map.path);
    inputs.push_back(file.map.source);
  }
  return inputs;
}

// All the reports asked for, or none.
bool WriteReports(const vrcov::Options& options, const vrcov::Coverage& coverage, std::int64_t now,
                  std::string* error) {
  using namespace vrcov;
  PendingFiles files;
  files.Protect(Inputs(options, coverage));
  // A name one format cannot carry refuses the run before any report is begun.
  if ((!options.lcov.empty() && !LcovCarries(coverage, error)) ||
      (!options.cobertura.empty() && !CoberturaCarries(coverage, error)) ||
      (!options.gcovrJson.empty() && !JsonCarries(coverage, "gcovr JSON", error)) ||
      (!options.sonarqube.empty() && !SonarQubeCarries(coverage, error)) ||
      (!options.jacoco.empty() && !JacocoCarries(coverage, error)) ||
      (!options.json.empty() && !JsonCarries(coverage, "JSON", error)))
    return false;
  auto write = [&](const std::string& path, const std::function<void(ReportText&)>& report) {
    return path.empty() || files.Write(path, report, error);
  };
  if (!write(options.lcov, [&](ReportText& out) { LcovReport(coverage, out); }) ||
      !write(options.cobertura, [&](ReportText& out) { CoberturaReport(coverage, now, VRCOV_VERSION, out); }) ||
      !write(options.gcovrJson, [&](ReportText& out) { GcovrJsonReport(coverage, out); }) ||
      !write(options.sonarqube, [&](ReportText& out) { SonarQubeReport(coverage, out); }) ||
      !write(options.jacoco, [&](ReportText& out) { JacocoReport(coverage, now, out); }) ||
      !write(options.json, [&](ReportText& out) { JsonReport(coverage, options.mcdc, now, VRCOV_VERSION, out); }))
    return false;
  if (!options.html.empty()) {
    if (!files.MakeDirectory(options.html, error)) return false;
    std::vector<std::string> pages = HtmlPageNames(coverage);
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (!files.Write(options.html + "/" + pages[i],
                       [&](ReportText& out) { HtmlPage(coverage, i, now, VRCOV_VERSION, out, options.mcdc); }, error))
        return false;
  }
  return files.Commit(error);
}

// --merge-to: the data files added up into one, written as the reports
// are (whole or not at all), under the writers' lock, so that a program
// ending meanwhile adds its counts before or after, never in between.
int Merge(const vrcov::Options& options) {
  using namespace vrcov;
  std::vector<DataRecord> records;
  std::vector<std::string> notes;
  std::string error;
  // The lock first: OUT may be one of the inputs.
  DataFileLock lock;
  if (!lock.Take(options.mergeTo, &error)) {
    PrintError(error);
    return EXIT_INPUT_ERROR;
  }
  bool merged = MergeData(options.dataFiles, &records, &notes, &error);
  for (const std::string& note : notes) PrintError(note);
  PendingFiles files;
  if (!merged || !files.Write(options.mergeTo, [&](ReportText& out) { DataFileText(records, out); }, &error) ||
      !files.Commit(&error)) {
    PrintError(error);
    return EXIT_INPUT_ERROR;
  }
  return EXIT_OK;
}

int Run(int argc, char** argv) {
  using namespace vrcov;
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    PrintError(error);
    std::fputs(UsageText().c_str(), stderr);
    return EXIT_USAGE;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return EXIT_OK;
  }
  if (options.version) {
    std::printf("vrcov %s\n", VRCOV_VERSION);
    return EXIT_OK;
  }

  if (!options.mergeTo.empty()) return Merge(options);

  PathFilter filter;
  if (!filter.Make(options.include, options.exclude, options.root, &error)) {
    PrintError(error);
    std::fputs(UsageText().c_str(), stderr);
    return EXIT_USAGE;
  }

  Coverage coverage;
  std::vector<std::string> notes;
  LoadRequest request{options.dataFiles, options.mapDirs, options.root, {}, options.strict, {}};
  for (const auto& [from, to] : options.pathMaps) request.pathMaps.push_back({from, to});
  std::size_t leftOut = 0;  // sources the filters left out
  if (!filter.Empty())
    request.shows = [&filter, &leftOut](const std::string& source) {
      bool shown = filter.Shows(source);
      if (!shown) ++leftOut;
      return shown;
    };
  bool loaded = false;
  try {
    loaded = LoadCoverage(request, &coverage, &notes, &error);
  } catch (const std::regex_error& e) {
    PrintError(std::string("--include or --exclude: the regular expression matcher gave up: ") + e.what() +
               " (write a simpler expression)");
    return EXIT_INPUT_ERROR;
  }
  for (const std::string& note : notes) PrintError(note);
  if (!loaded) {
    PrintError(error);
    return EXIT_INPUT_ERROR;
  }

  if (coverage.files.empty() && leftOut > 0)
    PrintError("no source is shown: the --include and --exclude filters leave out all " + std::to_string(leftOut) +
               (leftOut == 1 ? " source" : " sources") + " (they match from the start of the path relative to " +
               (options.root.empty() ? std::string("the current directory") : "--root " + options.root) +
               ", or of the absolute path for an expression that begins with /)");
  else if (coverage.files.empty())
    PrintError("the data files hold no counts (did the instrumented program run and end?)");

  std::int64_t now = ReportTime();
  if (!WriteReports(options, coverage, now, &error)) {
    PrintError(error);
    return EXIT_INPUT_ERROR;
  }
  if (!options.quiet) {
    // A summary cut short (a full disk under "> summary.txt") must not pass
    // for a whole one with a gate that reads it.
    std::string text = TextReport(coverage, options.mcdc);
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written) {
      PrintError(std::string("cannot write the summary to standard output: ") + std::strerror(errno) +
                 (WritesReports(options) ? " (the reports were written)" : ""));
      return EXIT_INPUT_ERROR;
    }
  }

  std::vector<std::string> failed = GatesFailed(coverage, options.gates);
  for (const std::string& message : failed) PrintError(message);
  if (!failed.empty()) return EXIT_FAIL_UNDER;
  return EXIT_OK;
}

}  // namespace

// Memory that runs out ends the run with a message; the reports begun are
// removed as the stack unwinds.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    PrintError("out of memory: the inputs are too large for this machine's memory (no report was written)");
    return vrcov::EXIT_INPUT_ERROR;
  }
}
