/*
 * Judges the conditions of a file's decisions from its counts. FileDecisionFindings does the main
 * work: it marks which test vectors ran, searches them for a pair that shows each condition, and
 * failing that picks a pair that would. Under masking it first parses the decision's structure
 * into a tree and evaluates each vector over it. FileConditionFigures and UnshownConditions only
 * read those findings, so they need the findings of the same file. The findings hold pointers into
 * the file's map, which must stay alive and unchanged while they are in use.
 */
#include "report/mcdc.h"

#include <cctype>
#include <map>

namespace vrcov {

namespace {

// The structure (1&&!(2||3)) as a tree, nodes by index, the root last.
struct Node {
  char op = 'c';  // 'c' condition, '!' not, '&' and, '|' or
  int condition = 0;  // 0-based, for 'c'
  int left = -1;
  int right = -1;
};

// Recursive descent over one operand: `!` with its operand, a bracketed pair around a
// two-character operator, or a 1-based condition number. Children are pushed before their parent,
// an order Masked relies on. (1&&!(2||3)) gives nodes 0 to 2 for the conditions, 3 for the `|` of
// 1 and 2, 4 for the `!` of 3, and 5 for the `&` of 0 and 4. Returns the index of the node pushed
// last.
int ParseNode(std::string_view text, std::size_t* pos, std::vector<Node>* nodes) {
  // Kept as a local until its operands are parsed: the recursive calls grow the vector, so a
  // reference into it could dangle.
  Node node;
  if (*pos < text.size() && text[*pos] == '!') {
    ++*pos;
    node.op = '!';
    node.left = ParseNode(text, pos, nodes);
  } else if (*pos < text.size() && text[*pos] == '(') {
    ++*pos;
    node.left = ParseNode(text, pos, nodes);
    node.op = text[*pos] == '&' ? '&' : '|';
    *pos += 2;
    node.right = ParseNode(text, pos, nodes);
    ++*pos;  // ')'
  } else {
    int k = 0;
    while (*pos < text.size() && std::isdigit(static_cast<unsigned char>(text[*pos]))) k = k * 10 + (text[(*pos)++] - '0');
    node.condition = k - 1;
  }
  nodes->push_back(node);
  return static_cast<int>(nodes->size()) - 1;
}

// (The map reader has checked the structure.)
std::vector<Node> ParseStructure(const std::string& structure) {
  std::vector<Node> nodes;
  std::size_t pos = 0;
  ParseNode(structure, &pos, &nodes);
  return nodes;
}

// Per condition of the vector: whether it is masked there, that is whether
// the value of another operand settled an operator above it (a false
// operand of &&, a true one of ||), or it was not evaluated.  The nodes
// come children first, the root last.
std::vector<bool> Masked(const std::vector<Node>& nodes, const std::string& values) {
  // Upward pass: the value of every node under this vector, `-` where it is unknown. Operands have
  // lower indexes, so they are ready when their operator is reached.
  std::vector<char> value(nodes.size(), '-');
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    if (node.op == 'c') {
      value[i] = values[node.condition];
    } else if (node.op == '!') {
      char v = value[node.left];
      value[i] = v == 'T' ? 'F' : v == 'F' ? 'T' : '-';
    } else {
      char settles = node.op == '&' ? 'F' : 'T';
      char l = value[node.left], r = value[node.right];
      // One settling operand decides even if the other is unknown; only then does a `-` make the
      // result unknown. For `&`: F with - gives F, T with - gives -, T with T gives T.
      value[i] = l == settles || r == settles ? settles : l == '-' || r == '-' ? '-' : (settles == 'F' ? 'T' : 'F');
    }
  }
  // Downward pass, from the root, which nothing masks: going backwards makes a node's own mask
  // final before its operands inherit it. Take TT- for (1&&!(2||3)): the `!` yields F and so masks
  // condition 1, the T of condition 2 masks condition 3, and condition 2 alone stays unmasked.
  std::vector<bool> maskedNode(nodes.size(), false);
  std::vector<bool> masked(values.size(), true);
  for (std::size_t i = nodes.size(); i-- > 0;) {
    const Node& node = nodes[i];
    if (node.op == 'c') {
      masked[node.condition] = maskedNode[i] || values[node.condition] == '-';
    } else if (node.op == '!') {
      maskedNode[node.left] = maskedNode[i];
    } else {
      char settles = node.op == '&' ? 'F' : 'T';
      maskedNode[node.left] = maskedNode[i] || value[node.right] == settles;
      maskedNode[node.right] = maskedNode[i] || value[node.left] == settles;
    }
  }
  return masked;
}

bool Evaluated(char value) { return value == 'T' || value == 'F'; }

// Whether vectors a and b show condition k under unique cause, short
// circuits as don't care.
bool UniqueCausePair(const TestVector& a, const TestVector& b, std::size_t k) {
  if (a.outcome == b.outcome || !Evaluated(a.values[k]) || !Evaluated(b.values[k]) || a.values[k] == b.values[k])
    return false;
  // A condition left unevaluated in either vector cannot disqualify the pair. For two conditions
  // under &&, F- -> F and TT -> T show condition 1, although condition 2 was evaluated only in the
  // second.
  for (std::size_t j = 0; j < a.values.size(); ++j)
    if (j != k && Evaluated(a.values[j]) && Evaluated(b.values[j]) && a.values[j] != b.values[j]) return false;
  return true;
}

// Masking: k differs, unmasked in both (then the outcomes differ too).
bool MaskingPair(const TestVector& a, const TestVector& b, const std::vector<bool>& maskedA,
                 const std::vector<bool>& maskedB, std::size_t k) {
  // No separate test for `-` is needed, since Masked reports an unevaluated condition as masked.
  return a.outcome != b.outcome && !maskedA[k] && !maskedB[k] && a.values[k] != b.values[k];
}

}  // namespace

// On an unknown word `*criterion` keeps the value it had.
bool McdcCriterionFromWord(std::string_view word, McdcCriterion* criterion) {
  if (word == "unique-cause") *criterion = McdcCriterion::kUniqueCause;
  else if (word == "masking") *criterion = McdcCriterion::kMasking;
  else return false;
  return true;
}

// For display only: "unique cause" has a space here, so McdcCriterionFromWord does not accept it
// back.
const char* McdcCriterionName(McdcCriterion criterion) {
  return criterion == McdcCriterion::kMasking ? "masking" : "unique cause";
}

std::vector<DecisionFindings> FileDecisionFindings(const FileCoverage& file, McdcCriterion criterion) {
  std::vector<DecisionFindings> all;
  if (file.map.conditionDecisions.empty()) return all;
  // emplace keeps the first probe met for a decision and ignores later ones; decision 0 is passed
  // over.
  std::map<int, const Probe*> outcomes;  // decision -> its first probe
  for (const Probe& probe : file.map.probes)
    if (probe.decision != 0) outcomes.emplace(probe.decision, &probe);
  for (const ConditionDecision& decision : file.map.conditionDecisions) {
    DecisionFindings findings;
    findings.decision = &decision;
    auto found = outcomes.find(decision.decision);
    findings.probe = found == outcomes.end() ? nullptr : found->second;
    // A decision without a probe stays out of the figures. FileConditionFigures depends on this:
    // it tests inFigures before it dereferences the probe.
    findings.inFigures = findings.probe != nullptr && !file.Excluded(*findings.probe) && !file.NotCompiled(*findings.probe);
    const std::size_t n = decision.conditions.size();
    findings.conditions.resize(n);
    // Without data each counter reads as 0 and `counts` is not touched, so nothing counts as
    // executed or seen.
    auto count = [&file](int counter) { return file.hasData ? file.counts[counter] : 0; };
    // Without vectors only the pair of counters per condition is known: seen true and seen false
    // are filled in, while `executed` stays empty and no condition becomes shown.
    if (!decision.withVectors) {
      for (std::size_t k = 0; k < n && k < decision.conditionCounters.size(); ++k) {
        findings.conditions[k].seenTrue = count(decision.conditionCounters[k].first) > 0;
        findings.conditions[k].seenFalse = count(decision.conditionCounters[k].second) > 0;
      }
      all.push_back(std::move(findings));
      continue;
    }
    const std::vector<TestVector>& vectors = decision.vectors;
    findings.executed.resize(vectors.size());
    for (std::size_t v = 0; v < vectors.size(); ++v) {
      findings.executed[v] = count(vectors[v].counter) > 0;
      if (!findings.executed[v]) continue;
      for (std::size_t k = 0; k < n; ++k) {
        if (vectors[v].values[k] == 'T') findings.conditions[k].seenTrue = true;
        if (vectors[v].values[k] == 'F') findings.conditions[k].seenFalse = true;
      }
    }
    // Worked out for vectors that did not run as well, because the hints below pair those too.
    // Under unique cause it stays empty and `pairs` does not index it.
    std::vector<std::vector<bool>> masked;
    if (criterion == McdcCriterion::kMasking) {
      std::vector<Node> nodes = ParseStructure(decision.structure);
      for (const TestVector& vector : vectors) masked.push_back(Masked(nodes, vector.values));
    }
    auto pairs = [&](std::size_t a, std::size_t b, std::size_t k) {
      return criterion == McdcCriterion::kMasking ? MaskingPair(vectors[a], vectors[b], masked[a], masked[b], k)
                                                  : UniqueCausePair(vectors[a], vectors[b], k);
    };
    for (std::size_t k = 0; k < n; ++k) {
      ConditionFinding& finding = findings.conditions[k];
      // Both criteria are symmetric in a and b, so b can start after a. With vectors F- -> F, TF
      // -> F and TT -> T of which the first and last ran, condition 1 is shown by pair 0, 2.
      // Condition 2 needs vectors 1 and 2, so it gets the hint 1, 2.
      for (std::size_t a = 0; a < vectors.size() && !finding.shown; ++a)
        for (std::size_t b = a + 1; b < vectors.size() && !finding.shown; ++b)
          if (findings.executed[a] && findings.executed[b] && pairs(a, b, k)) {
            finding.shown = true;
            finding.pair[0] = static_cast<int>(a);
            finding.pair[1] = static_cast<int>(b);
          }
      if (finding.shown) continue;
      // The first vector that did not run and pairs with one that did; else
      // the first pair of vectors of all.
      for (std::size_t a = 0; a < vectors.size() && finding.hint[0] < 0; ++a)
        for (std::size_t b = 0; b < vectors.size() && finding.hint[0] < 0; ++b)
          if (a != b && !findings.executed[a] && findings.executed[b] && pairs(a, b, k)) {
            finding.hint[0] = static_cast<int>(a);
            finding.hint[1] = static_cast<int>(b);
          }
      // Reached without a hint only if no fitting pair has an executed vector, so `executed` need
      // not be tested again. If no pair fits at all, both hints stay -1.
      for (std::size_t a = 0; a < vectors.size() && finding.hint[0] < 0; ++a)
        for (std::size_t b = a + 1; b < vectors.size() && finding.hint[0] < 0; ++b)
          if (pairs(a, b, k)) {
            finding.hint[0] = static_cast<int>(a);
            // The offset keeps this apart from -1, which means no hint: second vector 1 is stored
            // as -3, and UnshownConditions turns it back with -(-3) - 2 = 1.
            finding.hint[1] = -static_cast<int>(b) - 2;  // neither ran: -2 - the second
          }
    }
    all.push_back(std::move(findings));
  }
  return all;
}

// Adds field by field, so a new figure in the struct has to be added here too.
void ConditionFigures::Add(const ConditionFigures& other) {
  mcdcConditions += other.mcdcConditions;
  mcdcShown += other.mcdcShown;
  conditions += other.conditions;
  conditionsCovered += other.conditionsCovered;
  withoutVectors += other.withoutVectors;
}

// Counts in two passes: first the decisions in `findings`, then those known only by their true and
// false probes. `function` is ignored when `all` is true.
ConditionFigures FileConditionFigures(const FileCoverage& file, const std::vector<DecisionFindings>& findings,
                                      int function, bool all) {
  ConditionFigures figures;
  std::map<int, bool> split;  // decisions of several conditions
  for (const DecisionFindings& decision : findings) {
    // Noted before the filter, so that a decision left out of the figures is not counted by the
    // second pass as one of a single condition.
    split[decision.decision->decision] = true;
    if (!decision.inFigures || (!all && decision.probe->function != function)) continue;
    for (const ConditionFinding& condition : decision.conditions) {
      ++figures.conditions;
      if (condition.seenTrue && condition.seenFalse) ++figures.conditionsCovered;
      // A condition without vectors still counts as a condition, but not towards MC/DC, where it
      // could never be shown.
      if (!decision.decision->withVectors) continue;
      ++figures.mcdcConditions;
      if (condition.shown) ++figures.mcdcShown;
    }
    if (!decision.decision->withVectors) ++figures.withoutVectors;
  }
  // A decision of one condition: its condition is its outcome.
  std::map<int, std::pair<bool, bool>> single;  // decision -> seen true, seen false
  for (const Probe& probe : file.map.probes) {
    bool isTrue = probe.kind == Kind::kIfTrue || probe.kind == Kind::kWhileTrue || probe.kind == Kind::kDoTrue ||
                  probe.kind == Kind::kForTrue;
    bool isFalse = probe.kind == Kind::kIfFalse || probe.kind == Kind::kWhileFalse || probe.kind == Kind::kDoFalse ||
                   probe.kind == Kind::kForFalse;
    if ((!isTrue && !isFalse) || probe.counter < 0 || split.count(probe.decision) != 0) continue;
    if ((!all && probe.function != function) || file.Excluded(probe) || file.NotCompiled(probe)) continue;
    // The entry is created even for a count of 0, so a decision that never ran still adds an
    // uncovered condition. A true count of 3 with a false count of 0 adds one condition, not
    // covered.
    auto& seen = single[probe.decision];
    (isTrue ? seen.first : seen.second) = file.Count(probe) > 0;
  }
  for (const auto& [decision, seen] : single) {
    ++figures.conditions;
    if (seen.first && seen.second) ++figures.conditionsCovered;
  }
  return figures;
}

std::string VectorSpelling(const TestVector& vector) {
  return vector.values + " -> " + (vector.outcome ? "T" : "F");
}

std::vector<UnshownCondition> UnshownConditions(const FileCoverage& file,
                                                const std::vector<DecisionFindings>& findings) {
  std::vector<UnshownCondition> list;
  for (const DecisionFindings& decision : findings) {
    // Decisions without vectors are skipped: no pair could show their conditions, so listing them
    // would ask for the impossible.
    if (!decision.inFigures || !decision.decision->withVectors) continue;
    const std::vector<TestVector>& vectors = decision.decision->vectors;
    const std::size_t n = decision.conditions.size();
    for (std::size_t k = 0; k < n; ++k) {
      const ConditionFinding& finding = decision.conditions[k];
      if (finding.shown) continue;
      UnshownCondition item;
      item.file = &file;
      item.line = decision.decision->line;
      item.text = Printable(file.displayPath + ":" + std::to_string(item.line) + ": MC/DC condition " +
                            std::to_string(k + 1) + " of " + std::to_string(n) + " not shown: " +
                            FlatText(decision.decision->conditions[k]));
      // A partner of 0 or more has already run, so one more vector is enough; a negative one is
      // decoded and both have to be run. With no hint at all the string stays empty.
      if (finding.hint[0] >= 0 && finding.hint[1] >= 0)
        item.hint = "  to show it: run " + VectorSpelling(vectors[finding.hint[0]]) + " besides the executed " +
                    VectorSpelling(vectors[finding.hint[1]]);
      else if (finding.hint[0] >= 0)
        item.hint = "  to show it: run " + VectorSpelling(vectors[finding.hint[0]]) + " and " +
                    VectorSpelling(vectors[-finding.hint[1] - 2]);
      list.push_back(std::move(item));
    }
  }
  return list;
}

}  // namespace vrcov
