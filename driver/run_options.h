// Options of the run, filled by the command line and the side-file defaults.
#pragma once

#include <string>
#include <vector>

namespace vrinst {

struct RunOptions {
  std::string outputDir;         // when not empty it ends with "/"
  std::string suffix = ".inst";
  std::string prefix;
  std::string tclFile;
  std::string aliasFile;         // empty: no alias table
  std::string ignoreFile;        // empty: no ignore rules
  std::string originalName;      // when not empty, OrigFile of every file
  std::vector<std::string> inputFiles;
  // The util directory beside the program, whose default side files are
  // the installed ones (empty when it cannot be told).
  std::string installedUtilDirectory;
  bool batch = false;
  bool lineRecord = false;       // -lines: a record of original lines beside each copy
  bool versionShown = false;
  bool helpAsked = false;        // --help or -h: the usage text, status 0
  int language = 1;              // Language: C = 0, C++ = 1, Java = 2
};

}  // namespace vrinst
