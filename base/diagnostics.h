// Numbered warnings and errors on standard output, in one fixed format.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vrinst {

/// Warnings are suppressed in batch mode; errors are always printed.
enum Severity : int { SEVERITY_WARNING = 1011, SEVERITY_ERROR = 1012 };
constexpr int NO_LINE = -1;

class Diagnostics {
 public:
  explicit Diagnostics(std::FILE* out = stdout) : out_(out) {}

  /// Prints "<file><(line)>: WARNING[n]: text\n\n" (or ERROR); warnings are
  /// suppressed while `batch` is set.  A value outside the enum prints nothing.
  void ReportMessage(Severity severity, int number, std::string_view fileName, int line, std::string_view text);
  /// Prints `text` as it is, without number or empty line, in batch mode too.
  void ReportNotice(std::string_view text);

  bool batch = false;

 private:
  std::FILE* out_;
};

}  // namespace vrinst
