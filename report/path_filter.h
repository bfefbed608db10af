// Which sources the reports show: --include and --exclude, regular
// expressions (ECMAScript, as std::regex reads them) matched from the start
// of the source's path as gcovr's filters are; one that begins with '/'
// against the absolute path, the others against the path relative to
// --root (to the current directory without it).
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace vrcov {

class PathFilter {
 public:
  /// Compiles the expressions; false with the one that is not an
  /// expression, and why, in `error`.
  bool Make(const std::vector<std::string>& include, const std::vector<std::string>& exclude,
            const std::string& root, std::string* error);

  /// Whether a source (an absolute path) is shown: some --include matches
  /// it (or none was given) and no --exclude does.  Throws std::regex_error
  /// when the matcher gives up on an expression (a pattern too complex for
  /// it).
  bool Shows(const std::string& source) const;

  bool Empty() const { return include_.empty() && exclude_.empty(); }

 private:
  struct Pattern {
    std::string text;
    std::regex regex;
    bool absolute;  // matched against the absolute path
  };
  static bool Compile(const std::vector<std::string>& texts, const char* option, std::vector<Pattern>* patterns,
                      std::string* error);
  bool Matches(const std::vector<Pattern>& patterns, const std::string& absolute, const std::string& relative) const;

  std::vector<Pattern> include_;
  std::vector<Pattern> exclude_;
  std::string root_;  // absolute
};

}  // namespace vrcov
