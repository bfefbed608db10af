/*
 * Works out which counters, with which weights, add up to the count of a source line. AddParts,
 * AddBinding and AddLine collect what is known of each function; Resolve comes after them and
 * expands each line's terms through PartSum. Sums are keyed by counter, and a part that cannot be
 * traced to counters gets a negative key, which makes Resolve mark the line as not counted.
 */
#include "report/line_sums.h"

#include "report/fields.h"

namespace vrcov {

namespace {

// Accepts "x" alone, or one of d, r and u with at least one digit: "d12" is a part, "d" and "x1"
// are not.
bool IsPart(std::string_view part) {
  if (part == "x") return true;
  if (part.size() < 2 || (part[0] != 'd' && part[0] != 'r' && part[0] != 'u')) return false;
  for (char c : part.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Terms are parted by single blanks: "d1 -2*r3" gives d1 with 1 and r3 with -2, while a doubled
// blank makes an empty term and fails. Empty text is no terms and succeeds. After a failure *terms
// may hold the terms before the bad one.
bool LineSums::ParseTerms(std::string_view text, std::vector<Term>* terms, std::string* error) {
  while (!text.empty()) {
    std::size_t blank = text.find(' ');
    std::string_view term = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    Term parsed;
    if (!term.empty() && term[0] == '-') {
      parsed.coefficient = -1;
      term.remove_prefix(1);
    }
    if (std::size_t star = term.find('*'); star != std::string_view::npos) {
      long long times;
      if (!ParseInt(term.substr(0, star), false, &times) || times > 1 << 20) {
        *error = "bad term '" + std::string(term) + "'";
        return false;
      }
      parsed.coefficient *= times;
      term.remove_prefix(star + 1);
    }
    if (!IsPart(term)) {
      *error = "bad term '" + std::string(term) + "'";
      return false;
    }
    parsed.part = std::string(term);
    terms->push_back(std::move(parsed));
  }
  return true;
}

bool LineSums::AddParts(int function, std::string_view list, int counters, std::string* error) {
  OfFunction& of = functions_[function];
  while (!list.empty()) {
    std::size_t blank = list.find(' ');
    std::string_view item = list.substr(0, blank);
    list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
    std::size_t colon = item.find(':');
    std::string_view part = item.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
    // Stays -1 for "never", which PartSum turns into an empty sum. Counters must lie below
    // `counters`: with 5, the highest accepted is 4.
    long long counter = -1;
    if (!IsPart(part) || part[0] == 'u' || (value != "never" && (!ParseInt(value, false, &counter) || counter >= counters))) {
      *error = "bad part '" + std::string(item) + "' (counters 0.." + std::to_string(counters - 1) + ")";
      return false;
    }
    // A part named twice keeps its first counter.
    of.counters.emplace(std::string(part), counter);
  }
  return true;
}

bool LineSums::AddBinding(int function, std::string_view part, std::string_view terms, std::string* error) {
  std::vector<Term> parsed;
  if (!IsPart(part)) {
    *error = "bad part '" + std::string(part) + "'";
    return false;
  }
  if (!ParseTerms(terms, &parsed, error)) return false;
  // Stored only once all terms have parsed; a second binding of the same part is ignored.
  functions_[function].bindings.emplace(std::string(part), std::move(parsed));
  return true;
}

bool LineSums::AddLine(int function, int line, std::string_view terms, std::string* error) {
  std::vector<Term> parsed;
  if (!ParseTerms(terms, &parsed, error)) return false;
  functions_[function].lines.emplace_back(line, std::move(parsed));
  return true;
}

// A part's counter, or its binding worked out; a part that neither gives
// (or whose binding leads back to it) stands for itself.
const LineSums::Sum& LineSums::PartSum(OfFunction& function, const std::string& part) {
  auto found = memo_.find(part);
  if (found != memo_.end()) return found->second;
  // Unknown keys run -1, -2 and so on, so they cannot meet a counter, which is 0 or more.
  auto id = unknown_.emplace(part, -1 - static_cast<long long>(unknown_.size())).first->second;
  Sum& sum = memo_[part];
  // Entered before the binding is expanded: a binding that leads back here finds this entry
  // instead of recursing without end.
  sum = Sum{{id, 1}};
  auto counter = function.counters.find(part);
  if (counter != function.counters.end()) {
    sum.clear();
    if (counter->second >= 0) sum[counter->second] = 1;
    return sum;
  }
  auto binding = function.bindings.find(part);
  if (binding == function.bindings.end()) return sum;
  Sum value;
  // With d1 on counter 4 and r2 on counter 7, a binding "d1 -r2" becomes counter 4 with weight 1
  // and counter 7 with weight -1.
  for (const Term& term : binding->second)
    for (const auto& [key, weight] : PartSum(function, term.part)) value[key] += weight * term.coefficient;
  Sum& stored = memo_[part];
  stored = std::move(value);
  return stored;
}

std::vector<StatementLine> LineSums::Resolve() {
  std::vector<StatementLine> lines;
  for (auto& [index, function] : functions_) {
    // Part names and unknown keys hold within one function; results kept from the previous one
    // would give its counters to this one.
    memo_.clear();
    unknown_.clear();
    for (const auto& [line, terms] : function.lines) {
      Sum sum;
      for (const Term& term : terms)
        for (const auto& [key, weight] : PartSum(function, term.part)) sum[key] += weight * term.coefficient;
      StatementLine statement;
      statement.function = index;
      statement.line = line;
      for (const auto& [key, weight] : sum) {
        // Tested before the sign of the key, so an unknown part that cancels out, as in "d3 -d3",
        // does not spoil the line. One that remains does, and the terms gathered so far are
        // dropped.
        if (weight == 0) continue;
        if (key < 0) {
          statement.counted = false;
          statement.terms.clear();
          break;
        }
        statement.terms.emplace_back(static_cast<int>(key), static_cast<int>(weight));
      }
      lines.push_back(std::move(statement));
    }
  }
  return lines;
}

}  // namespace vrcov
