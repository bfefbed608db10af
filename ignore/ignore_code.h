// The ignore-code file: rules keyed by an identifier that say how far from it
// the source is copied without any instrumentation.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/diagnostics.h"

namespace vrinst {

struct IgnoreRule {
  std::string leadPattern;     // must follow the key directly; may begin with blanks
  std::string endPattern;      // pass through up to and including its first occurrence
  bool untilEndOfLine = false; // endPattern holds a "$": pass through to the end of the line
};

class CIgnoreCode {
 public:
  /// The longest piece of a line that one read takes (the file format cuts
  /// longer lines into pieces of this size, each parsed as a line of its own).

  /// Loads every line of `fileName`, reporting errors 1056 and 1057 itself.
  CIgnoreCode(const std::string& fileName, Diagnostics& diagnostics);
  virtual ~CIgnoreCode() = default;

  bool HasRules() const { return !rules_.empty(); }
  bool HasRuleFor(const std::string& identifier) const { return rules_.count(identifier) != 0; }
  /// The key's rules in file order, or nullptr.
  const std::vector<IgnoreRule>* RulesFor(const std::string& identifier) const;
  /// Turns one line (piece) into a rule; false for a line without an identifier character.
  bool ParseLine(const std::string& line);

 private:
  void Load(const std::string& fileName, Diagnostics& diagnostics);

  std::map<std::string, std::vector<IgnoreRule>> rules_;
  std::string identifierCharacters_;
};

/// Creates the run's ignore-code object from the file.
std::unique_ptr<CIgnoreCode> GetIgnoreCode(const std::string& fileName, Diagnostics& diagnostics);

}  // namespace vrinst
