// vrcov: the report tool.  Reads the data files and the maps, merges the
// counts, prints the summary and the uncovered paths, writes the reports.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "report/cobertura_report.h"
#include "report/html_report.h"
#include "report/lcov_report.h"
#include "report/model.h"
#include "report/options.h"
#include "report/report_files.h"
#include "report/text_report.h"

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
  if ((!options.lcov.empty() && !LcovCarries(coverage, error)) ||
      (!options.cobertura.empty() && !CoberturaCarries(coverage, error)))
    return false;
  if (!options.lcov.empty() &&
      !files.Write(options.lcov, [&](ReportText& out) { LcovReport(coverage, out); }, error))
    return false;
  if (!options.cobertura.empty() &&
      !files.Write(options.cobertura, [&](ReportText& out) { CoberturaReport(coverage, now, VRCOV_VERSION, out); },
                   error))
    return false;
  if (!options.html.empty()) {
    if (!files.MakeDirectory(options.html, error)) return false;
    std::vector<std::string> pages = HtmlPageNames(coverage);
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (!files.Write(options.html + "/" + pages[i],
                       [&](ReportText& out) { HtmlPage(coverage, i, now, VRCOV_VERSION, out); }, error))
        return false;
  }
  return files.Commit(error);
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

  Coverage coverage;
  std::vector<std::string> notes;
  LoadRequest request{options.dataFiles, options.mapDirs, options.root, {}, options.strict};
  for (const auto& [from, to] : options.pathMaps) request.pathMaps.push_back({from, to});
  bool loaded = LoadCoverage(request, &coverage, &notes, &error);
  for (const std::string& note : notes) PrintError(note);
  if (!loaded) {
    PrintError(error);
    return EXIT_INPUT_ERROR;
  }

  if (coverage.files.empty())
    PrintError("the data files hold no counts (did the instrumented program run and end?)");

  std::int64_t now = ReportTime();
  if (!WriteReports(options, coverage, now, &error)) {
    PrintError(error);
    return EXIT_INPUT_ERROR;
  }
  if (!options.quiet) {
    // A summary cut short (a full disk under "> summary.txt") must not pass
    // for a whole one with a gate that reads it.
    std::string text = TextReport(coverage);
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written) {
      bool reports = !options.lcov.empty() || !options.cobertura.empty() || !options.html.empty();
      PrintError(std::string("cannot write the summary to standard output: ") + std::strerror(errno) +
                 (reports ? " (the reports were written)" : ""));
      return EXIT_INPUT_ERROR;
    }
  }

  if (options.failUnderSet) {
    Figures total;
    for (const FileCoverage& file : coverage.files) total.Add(FileFigures(file));
    if (total.paths > 0 && static_cast<double>(total.pathsCovered) * 100.0 < options.failUnder * total.paths) {
      PrintError("decision path coverage " + FormatPercent(total.pathsCovered, total.paths) + " is below --fail-under " +
                 options.failUnderText + "%");
      return EXIT_FAIL_UNDER;
    }
  }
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
