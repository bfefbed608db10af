// Numbered warnings and errors on standard output, in one fixed format.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vrinst {

constexpr int SEVERITY_WARNING = 1011;
constexpr int SEVERITY_ERROR = 1012;
constexpr int NO_LINE = -1;

class Diagnostics {
 public:
  explicit Diagnostics(std::FILE* out = stdout) : out_(out) {}

  /// Prints "<file><(line)>: WARNING[n]: text\n\n" (or ERROR); warnings are
  /// suppressed while `batch` is set.  Any other severity prints nothing.
  void ReportMessage(int severity, int number, std::string_view fileName, int line, std::string_view text);

  bool batch = false;

 private:
  std::FILE* out_;
};

}  // namespace vrinst
