// Which sources the launchers instrument: include and exclude globs from the
// environment (VRN_INCLUDE, VRN_EXCLUDE) and from a `.vrnselect` file found
// in the current directory or the nearest directory above it.
#pragma once

#include <string>
#include <vector>

namespace vrinst::launcher {

/// Glob matching on paths: `*` and `?` stay within one path component,
/// `**` crosses components.
bool GlobMatch(const std::string& pattern, const std::string& path);

class CSelection {
 public:
  /// Adds a rule. An absolute pattern is matched against the absolute source
  /// path; a pattern without '/' against the base name; any other relative
  /// pattern against the trailing components of the path (`third_party/**`
  /// matches every file below any directory named third_party).
  void Add(bool include, const std::string& pattern);

  /// Reads `.vrnselect` lines: `include <glob>`, `exclude <glob>`, `#`
  /// comments and empty lines. Relative patterns with a '/' are anchored at
  /// the file's directory. False with `error` on a line of another form.
  bool Load(const std::string& path, std::string& error);

  /// The rules of the environment and of the nearest `.vrnselect` from
  /// `directory` upward.
  static bool FromEnvironment(const std::string& directory, CSelection& selection, std::string& error);

  /// True when `absolutePath` is to be instrumented: it matches an include
  /// pattern (or there is none) and no exclude pattern.
  bool Selects(const std::string& absolutePath) const;

  /// True when some rule is an include pattern: only what they name is
  /// instrumented.
  bool NamesIncludes() const;

 private:
  struct Rule {
    bool include;
    std::string pattern;
  };
  static bool Matches(const std::string& pattern, const std::string& path);
  std::vector<Rule> rules_;
};

}  // namespace vrinst::launcher
