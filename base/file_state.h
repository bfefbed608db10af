// Per-file state shared by the driver, the scanner's client and the engine.
#pragma once

#include <functional>
#include <string>

namespace vrinst {

struct FileState {
  std::string inputPath;            // as given on the command line; the name in messages
  bool fileBeginningDone = false;   // reset by the engine made for the file
  /// Writes the file-beginning block (newline, FileBeginning text, newline),
  /// formats InstrDate and sets `fileBeginningDone`.  Set by the driver.
  std::function<void()> emitFileBeginning;
};

}  // namespace vrinst
