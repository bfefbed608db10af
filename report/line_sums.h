// The statement lines of a map: its line records count each line by a sum
// of parts (the probe calls of the line's function), its parts records name
// the counter of each probe call, and its bind records give a part that no
// probe counts as a sum of others (docs/coverage-files.md).  Working the
// sums out gives each line its sum of counters.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "report/coverage_map.h"

namespace vrcov {

class LineSums {
 public:
  /// `parts <function> <part>:<counter> ...`; false, with `error`, when a
  /// field is not one.
  bool AddParts(int function, std::string_view list, int counters, std::string* error);
  /// `bind <function> <part> <terms>`: the first of a part counts.
  bool AddBinding(int function, std::string_view part, std::string_view terms, std::string* error);
  /// `line <function> <line> <terms>`.
  bool AddLine(int function, int line, std::string_view terms, std::string* error);
  /// The lines with their sums of counters.
  std::vector<StatementLine> Resolve();

 private:
  struct Term {
    std::string part;
    long long coefficient = 1;
  };
  struct OfFunction {
    std::map<std::string, long long, std::less<>> counters;  // part -> counter, -1: never
    std::map<std::string, std::vector<Term>, std::less<>> bindings;
    std::vector<std::pair<int, std::vector<Term>>> lines;
  };
  // A sum: counter (>= 0) or a part that no probe counts (< 0) -> coefficient.
  using Sum = std::map<long long, long long>;

  static bool ParseTerms(std::string_view text, std::vector<Term>* terms, std::string* error);
  const Sum& PartSum(OfFunction& function, const std::string& part);

  std::map<int, OfFunction> functions_;
  std::map<std::string, Sum> memo_;       // of the function being resolved
  std::map<std::string, long long> unknown_;
};

}  // namespace vrcov
