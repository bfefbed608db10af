// Conditions and MC/DC: which test vectors of each decision of two or more
// conditions ran, and which of its conditions they show to affect the
// decision's outcome on their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/model.h"

namespace vrcov {

/// How a pair of vectors shows a condition.  Unique cause: the condition
/// and the outcome differ, every other condition has the same value in both
/// or was not evaluated in one of them (short-circuited: don't care).
/// Masking: the condition was seen true and seen false where it was not
/// masked (where no other condition's value had settled the operator it
/// stands under), so that it decided the outcome both times.
enum class McdcCriterion { kUniqueCause, kMasking };

/// "unique-cause" or "masking"; false for another word.
bool McdcCriterionFromWord(std::string_view word, McdcCriterion* criterion);
const char* McdcCriterionName(McdcCriterion criterion);

/// What is known of one condition of a decision.
struct ConditionFinding {
  bool seenTrue = false;
  bool seenFalse = false;
  bool shown = false;  // an independence pair of executed vectors exists
  int pair[2] = {-1, -1};  // the pair's vectors (indexes into the decision's), when shown
  // A pair that would show it, when not shown: `hint[0]` a vector that did
  // not run, `hint[1]` an executed one (or -1 when none ran that fits).
  int hint[2] = {-1, -1};
};

/// One decision of two or more conditions of a file.
struct DecisionFindings {
  const ConditionDecision* decision = nullptr;
  const Probe* probe = nullptr;  // the decision's true outcome: its function, kind, line
  bool inFigures = false;        // neither excluded nor in a clause no program compiled
  std::vector<bool> executed;    // per vector
  std::vector<ConditionFinding> conditions;
};

/// The decisions of two or more conditions of a file, in map order.
std::vector<DecisionFindings> FileDecisionFindings(const FileCoverage& file, McdcCriterion criterion);

/// The MC/DC and condition figures of a file or of one of its functions
/// (`function` -1: outside every function; `all` true: the whole file).
struct ConditionFigures {
  int mcdcConditions = 0;  // conditions of decisions with vectors
  int mcdcShown = 0;
  int conditions = 0;      // every condition of a counted decision (one of a single-condition decision too)
  int conditionsCovered = 0;  // seen true and seen false
  int withoutVectors = 0;  // decisions counted by their conditions only

  void Add(const ConditionFigures& other);
};
ConditionFigures FileConditionFigures(const FileCoverage& file, const std::vector<DecisionFindings>& findings,
                                      int function, bool all);

/// "TF- -> F": a vector for people.
std::string VectorSpelling(const TestVector& vector);

/// One condition that is not shown: "<file>:<line>: MC/DC condition K of N
/// not shown: <text>", Printable; `hint` (empty when none) the line that
/// follows it: "  to show it: run TT- -> T besides the executed TF- -> F".
struct UnshownCondition {
  const FileCoverage* file = nullptr;
  int line = 0;
  std::string text;
  std::string hint;
};
std::vector<UnshownCondition> UnshownConditions(const FileCoverage& file,
                                                const std::vector<DecisionFindings>& findings);

}  // namespace vrcov
