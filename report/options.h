// vrcov's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report/mcdc.h"
#include "report/thresholds.h"

namespace vrcov {

/// Exit statuses.
constexpr int EXIT_OK = 0;
constexpr int EXIT_INPUT_ERROR = 1;   // an input could not be read, or a report not written
constexpr int EXIT_FAIL_UNDER = 2;    // a figure is below its --fail-under-* floor
constexpr int EXIT_USAGE = 3;         // the command line was refused

struct Options {
  std::vector<std::string> dataFiles;
  std::vector<std::string> mapDirs;
  // The reports.
  std::string lcov;
  std::string cobertura;
  std::string html;
  std::string gcovrJson;
  std::string sonarqube;
  std::string jacoco;
  std::string json;
  std::string mergeTo;  // --merge-to: a data file instead of reports
  std::string root;
  std::vector<std::pair<std::string, std::string>> pathMaps;  // --path-map OLD=NEW, in order
  // Which sources the reports show: --include and --exclude regexes.
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  bool strict = false;
  bool quiet = false;
  Gates gates;  // --fail-under and its kin
  McdcCriterion mcdc = McdcCriterion::kUniqueCause;  // --mcdc
  bool help = false;
  bool version = false;
};

/// Fills `options` from the arguments (without the program name); false with
/// the reason in `error`.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

/// Whether any report file is asked for.
bool WritesReports(const Options& options);

std::string UsageText();
std::string HelpText();

}  // namespace vrcov
