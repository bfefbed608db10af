// vrcov: the report tool.  Reads the data files and the maps, merges the
// counts, prints the summary and the uncovered paths, writes the reports.
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

void PrintError(const std::string& text) { std::fprintf(stderr, "vrcov: %s\n", text.c_str()); }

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

// Builds each requested report in memory before Commit puts any in place, so a failed load leaves
// existing reports untouched. The threshold is checked last: a run that ends with EXIT_FAIL_UNDER
// has still written its reports and printed its summary.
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
  bool loaded = LoadCoverage({options.dataFiles, options.mapDirs, options.root}, &coverage, &notes, &error);
  // Printed before the result is looked at, so that notes gathered ahead of a failure are shown
  // too.
  for (const std::string& note : notes) PrintError(note);
  if (!loaded) {
    PrintError(error);
    return EXIT_INPUT_ERROR;
  }

  // This is a warning and no failure: empty reports are still written, and with no paths the
  // threshold below does not apply.
  if (coverage.files.empty())
    PrintError("the data files hold no counts (did the instrumented program run and end?)");

  // Taken once, so that the Cobertura and HTML reports of a run carry the same time.
  std::int64_t now = ReportTime();
  PendingFiles files;
  if (!options.lcov.empty()) files.Add(options.lcov, LcovReport(coverage));
  if (!options.cobertura.empty()) files.Add(options.cobertura, CoberturaReport(coverage, now, VRCOV_VERSION));
  if (!options.html.empty()) {
    // Has to come before Commit, which opens its temporary files inside this directory.
    if (!PrepareHtmlDirectory(options.html, &error)) {
      PrintError(error);
      return EXIT_INPUT_ERROR;
    }
    for (auto& [name, page] : HtmlReport(coverage, now, VRCOV_VERSION)) files.Add(options.html + "/" + name, page);
  }
  if (!options.quiet) {
    std::string text = TextReport(coverage);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed so that the summary comes out ahead of a Commit or threshold error on stderr.
    std::fflush(stdout);
  }
  if (!files.Commit(&error)) {
    PrintError(error);
    return EXIT_INPUT_ERROR;
  }

  if (options.failUnderSet) {
    Figures total;
    for (const FileCoverage& file : coverage.files) total.Add(FileFigures(file));
    // Compares exact products, not the rounded percentage: 2 of 3 paths against 66.7 gives 200 <
    // 200.1 and fails, while the message shows 66.6%.
    if (total.paths > 0 && static_cast<double>(total.pathsCovered) * 100.0 < options.failUnder * total.paths) {
      PrintError("decision path coverage " + FormatPercent(total.pathsCovered, total.paths) + " is below --fail-under " +
                 options.failUnderText + "%");
      return EXIT_FAIL_UNDER;
    }
  }
  return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
