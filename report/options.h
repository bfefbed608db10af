// vrcov's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vrcov {

/// Exit statuses.
constexpr int EXIT_OK = 0;
constexpr int EXIT_INPUT_ERROR = 1;   // an input could not be read, or a report not written
constexpr int EXIT_FAIL_UNDER = 2;    // the total is below --fail-under
constexpr int EXIT_USAGE = 3;         // the command line was refused

struct Options {
  std::vector<std::string> dataFiles;
  std::vector<std::string> mapDirs;
  std::string lcov;
  std::string cobertura;
  std::string html;
  std::string root;
  std::vector<std::pair<std::string, std::string>> pathMaps;  // --path-map OLD=NEW, in order
  bool strict = false;
  bool quiet = false;
  bool failUnderSet = false;
  double failUnder = 0;
  std::string failUnderText;  // as given
  bool help = false;
  bool version = false;
};

/// Fills `options` from the arguments (without the program name); false with
/// the reason in `error`.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

std::string UsageText();
std::string HelpText();

}  // namespace vrcov
