/*
 * Writes a run as one JSON object, the totals first and then an object per file. JsonReport goes
 * through the files twice: once to sum the figures, which stand ahead of the files, and once to
 * let FileObject append each file to the ReportText. The smaller functions return finished pieces
 * of JSON, so a value is quoted by Text exactly once, where it enters a piece. Lists are joined by
 * a separator written before each element, empty until the first element is out.
 */
#include "report/json_report.h"

#include <map>
#include <vector>

#include "report/mcdc.h"
#include "report/text_forms.h"

namespace vrcov {

namespace {

// The two overloads make a plain int ambiguous, which is why callers cast an int to long long
// before they pass it.
std::string Number(long long n) { return std::to_string(n); }
std::string Number(std::uint64_t n) { return std::to_string(n); }
// Quotes and escapes; its result is JSON already and must not pass through it again.
std::string Text(const std::string& text) { return JsonString(text); }

// Ratio(3, 4) gives {"covered": 3, "total": 4}. Nothing is divided, so a total of 0 needs no
// special case. Both arguments have the same type: the compiler does not notice them swapped.
std::string Ratio(long long covered, long long total) {
  return "{\"covered\": " + Number(covered) + ", \"total\": " + Number(total) + "}";
}

// The figures of the line-based reports: the lines of the LCOV file and
// their decision outcomes.
struct LineFigures {
  long long lines = 0, linesHit = 0, outcomes = 0, taken = 0;
  void Add(const std::map<int, LineInfo>& fileLines) {
    for (const auto& [line, info] : fileLines) {
      ++lines;
      // The outcomes are added whether or not the line was hit. A line with count 5 and one of two
      // outcomes taken adds 1 to lines, 1 to linesHit, 2 to outcomes and 1 to taken.
      if (info.count > 0) ++linesHit;
      outcomes += info.outcomes;
      taken += info.outcomesTaken;
    }
  }
};

// Joins figures of two sources: "statementLines" comes from Figures, "lines" and "outcomes" from
// LineFigures. The two line totals can differ, since FileLines also gives lines that carry paths
// but no statement.
std::string TotalsObject(const Figures& figures, const LineFigures& lines) {
  return "{\"functions\": " + Ratio(figures.functionsEntered, figures.functions) +
         ", \"paths\": " + Ratio(figures.pathsCovered, figures.paths) +
         ", \"statementLines\": " + Ratio(figures.linesCovered, figures.lines) +
         ", \"lines\": " + Ratio(lines.linesHit, lines.lines) + ", \"outcomes\": " + Ratio(lines.taken, lines.outcomes) +
         ", \"excludedPaths\": " + Number(static_cast<long long>(figures.excluded)) +
         ", \"notCountedPaths\": " + Number(static_cast<long long>(figures.notCounted)) +
         ", \"notCompiledPaths\": " + Number(static_cast<long long>(figures.notCompiled)) +
         ", \"notCountedStatementLines\": " + Number(static_cast<long long>(figures.linesNotCounted)) + "}";
}

// What became of a path: "taken", "not taken", or why it is in no figure.
std::string PathState(const FileCoverage& file, const Probe& probe) {
  // The order of the tests decides the word: a path without a counter is "not counted" even where
  // it is excluded too, and an excluded path stays "excluded" whatever its count. The count is
  // asked for last, when the path is known to have a counter.
  if (probe.counter < 0) return "not counted";
  if (file.NotCompiled(probe)) return "not compiled";
  if (file.Excluded(probe)) return "excluded";
  return file.Count(probe) > 0 ? "taken" : "not taken";
}

// A decision's kind, told by its outcomes' kind.
const char* DecisionKind(Kind kind) {
  // Both outcomes of a condition lead to the same word, so it does not matter which of them comes
  // first in the map; FileObject passes the kind of the first one.
  switch (kind) {
    case Kind::kIfTrue:
    case Kind::kIfFalse:
      return "if";
    case Kind::kWhileTrue:
    case Kind::kWhileFalse:
      return "while";
    case Kind::kDoTrue:
    case Kind::kDoFalse:
      return "do";
    case Kind::kForTrue:
    case Kind::kForFalse:
      return "for";
    case Kind::kCase:
    case Kind::kDefault:
    case Kind::kDefaultImplicit:
      return "switch";
    case Kind::kCatch:
      return "catch";
    case Kind::kForeach:
      return "foreach";
    default:
      return "other";
  }
}

// The MC/DC of a decision of two or more conditions: its conditions with
// what was seen of each and the pair of vectors that shows it, and its test
// vectors with their counts.
std::string McdcObject(const FileCoverage& file, const DecisionFindings& findings, McdcCriterion criterion) {
  // The findings point to the decision they were made from, which must still exist here: the texts
  // and vectors are read from it, the results from the findings.
  const ConditionDecision& decision = *findings.decision;
  std::string out = "{\"criterion\": " + Text(criterion == McdcCriterion::kMasking ? "masking" : "unique-cause") +
                    ", \"structure\": " + Text(decision.structure) +
                    ", \"withVectors\": " + (decision.withVectors ? "true" : "false") + ", \"conditions\": [";
  // Findings and condition texts are matched by position; a finding beyond the last text gets an
  // empty one. The pair is written only for a condition that is shown, and is null otherwise.
  for (std::size_t k = 0; k < findings.conditions.size(); ++k) {
    const ConditionFinding& condition = findings.conditions[k];
    out += std::string(k == 0 ? "" : ", ") + "{\"text\": " +
           Text(k < decision.conditions.size() ? decision.conditions[k] : "") +
           ", \"seenTrue\": " + (condition.seenTrue ? "true" : "false") +
           ", \"seenFalse\": " + (condition.seenFalse ? "true" : "false") +
           ", \"shown\": " + (condition.shown ? "true" : "false") + ", \"pair\": " +
           (condition.shown ? "[" + std::to_string(condition.pair[0]) + ", " + std::to_string(condition.pair[1]) + "]"
                            : std::string("null")) + "}";
  }
  out += "], \"vectors\": [";
  for (std::size_t v = 0; v < decision.vectors.size(); ++v) {
    const TestVector& vector = decision.vectors[v];
    // A vector has a counter of its own, read straight from the counts. Without data the counts
    // are not touched and each vector gets 0.
    std::uint64_t count = file.hasData ? file.counts[vector.counter] : 0;
    out += std::string(v == 0 ? "" : ", ") + "{\"values\": " + Text(vector.values) +
           ", \"outcome\": " + (vector.outcome ? "true" : "false") + ", \"count\": " + Number(count) + "}";
  }
  return out + "]}";
}

// Returns finished JSON, a quoted name or a bare null for a negative index, so callers add it
// without Text.
std::string FunctionName(const FileCoverage& file, int function) {
  return function < 0 ? "null" : Text(file.map.functions[function].name);
}

// `withFunction` for a path outside the decisions, which names its function.
std::string PathObject(const FileCoverage& file, const Probe& probe, bool withFunction) {
  // A path without a counter has the count null, not 0, so that a reader can tell "not known" from
  // "not taken". With counter -1 the object holds "count": null, "state": "not counted" and a
  // "reason", which is the probe's own text.
  std::string state = PathState(file, probe);
  std::string out = "{\"kind\": " + Text(KindWord(probe.kind)) + ", \"line\": " + Number(static_cast<long long>(
                        PlaceLine(file, probe))) + ", \"text\": " + Text(ProbeText(file, probe)) +
                    ", \"count\": " + (probe.counter < 0 ? std::string("null") : Number(file.Count(probe))) +
                    ", \"state\": " + Text(state);
  if (probe.counter < 0) out += ", \"reason\": " + Text(probe.text);
  if (withFunction) out += ", \"function\": " + FunctionName(file, probe.function);
  return out + "}";
}

// Why a line is excluded: the marker on it, or the region it lies in.
std::string ExclusionReason(const FileCoverage& file, int line) {
  static const char* const MARKERS[] = {"LCOV_EXCL_BR_LINE", "GCOVR_EXCL_BR_LINE", "LCOV_EXCL_LINE",
                                        "GCOVR_EXCL_LINE",   "LCOV_EXCL_BR_START", "GCOVR_EXCL_BR_START",
                                        "LCOV_EXCL_BR_STOP", "GCOVR_EXCL_BR_STOP", "LCOV_EXCL_START",
                                        "GCOVR_EXCL_START",  "LCOV_EXCL_STOP",     "GCOVR_EXCL_STOP"};
  if (line >= 1 && static_cast<std::size_t>(line) <= file.sourceLines.size())
    for (const char* marker : MARKERS)
      if (file.sourceLines[line - 1].find(marker) != std::string::npos) return marker;
  return "inside an exclusion region";
}

// Written as it is made: the object of a file of millions of counters is
// never whole in memory.
void FileObject(const FileCoverage& file, McdcCriterion criterion, ReportText& out) {
  // Worked out once for both the totals and the "lines" list below, which therefore agree.
  std::map<int, LineInfo> lines = FileLines(file, false);
  LineFigures lineFigures;
  lineFigures.Add(lines);
  out += "{\"path\": " + Text(file.displayPath) + ", \"source\": " + Text(file.map.source) +
                    ", \"map\": " + Text(file.map.path) + ", \"identity\": " + Text(file.map.identity) +
                    ", \"language\": " + Text(file.map.language) + ", \"mode\": " + Text(file.map.mode) +
                    ", \"digest\": " + Text(file.map.digest) + ", \"instrumented\": " + Text(file.map.date) +
                    ", \"counted\": " + (file.hasData ? "true" : "false") +
                    ", \"sourceRead\": " + (file.sourceRead ? "true" : "false") +
                    ", \"sourceNote\": " + (file.sourceRead ? std::string("null") : Text(file.sourceError)) +
                    ",\n  \"totals\": " + TotalsObject(FileFigures(file), lineFigures);
  out += ",\n  \"functions\": [";
  std::string separator;
  for (const Function& function : file.map.functions) {
    // Each function of the map is listed, also one whose entry is missing or has no counter; its
    // "entries" is then null and its state tells the rest.
    const Probe* entry = EntryOf(file, function.index);
    out += separator + "{\"name\": " + Text(function.name) + ", \"line\": " + Number(static_cast<long long>(
               function.line)) + ", \"state\": " + Text(StateSpelling(StateOf(file, function.index))) +
           ", \"entries\": " + (entry == nullptr || entry->counter < 0 ? std::string("null")
                                                                       : Number(file.Count(*entry))) + "}";
    separator = ", ";
  }

  out += "],\n  \"lines\": [";
  // The separator serves one list after another and must be cleared before each, or the next array
  // would begin with a comma.
  separator.clear();
  for (const auto& [line, info] : lines) {
    out += separator + "{\"line\": " + Number(static_cast<long long>(line)) + ", \"count\": " + Number(info.count) +
           ", \"statement\": " + (info.statement ? "true" : "false") + "}";
    separator = ", ";
  }

  // The decisions, each with its outcomes in map order; the other paths
  // (entries, returns, synchronized blocks) apart.
  std::map<int, std::vector<const Probe*>> decisions;
  // Decision number 0 marks a path that belongs to no decision.
  std::vector<const Probe*> others;
  for (const Probe& probe : file.map.probes) {
    if (probe.decision != 0) decisions[probe.decision].push_back(&probe);
    else others.push_back(&probe);
  }
  // mcdcOf points into this vector, so it must stay alive and unchanged until the decisions are
  // written.
  std::vector<DecisionFindings> findings = FileDecisionFindings(file, criterion);
  std::map<int, const DecisionFindings*> mcdcOf;  // by decision
  for (const DecisionFindings& of : findings) mcdcOf[of.decision->decision] = &of;
  out += "],\n  \"decisions\": [";
  separator.clear();
  for (const auto& [decision, outcomes] : decisions) {
    // An entry of the map is made by adding a probe to it, so there is a first outcome to take the
    // kind, line and function from.
    const Probe& first = *outcomes.front();
    // The text of a first case or catch would speak for one outcome, not for the decision, so the
    // condition stays empty; each outcome gives its own text in PathObject.
    std::string condition = first.kind == Kind::kCase || first.kind == Kind::kCatch ? "" : ProbeText(file, first);
    out += separator + "{\"id\": " + Number(static_cast<long long>(decision)) + ", \"kind\": " +
           Text(DecisionKind(first.kind)) + ", \"line\": " + Number(static_cast<long long>(first.line)) +
           ", \"function\": " + FunctionName(file, first.function) + ", \"condition\": " + Text(condition) +
           ", \"outcomes\": [";
    std::string outcomeSeparator;
    for (const Probe* probe : outcomes) {
      out += outcomeSeparator + PathObject(file, *probe, false);
      outcomeSeparator = ", ";
    }
    // A decision of one condition has no MC/DC of its own: null.
    auto found = mcdcOf.find(decision);
    out += "], \"mcdc\": " + (found == mcdcOf.end() ? std::string("null") : McdcObject(file, *found->second, criterion)) +
           "}";
    separator = ",\n    ";
  }
  out += "],\n  \"paths\": [";
  separator.clear();
  for (const Probe* probe : others) {
    out += separator + PathObject(file, *probe, true);
    separator = ", ";
  }

  out += "],\n  \"exclusions\": [";
  separator.clear();
  for (int line : file.excludedLines) {
    out += separator + "{\"line\": " + Number(static_cast<long long>(line)) +
           ", \"scope\": \"all\", \"reason\": " + Text(ExclusionReason(file, line)) + "}";
    separator = ", ";
  }
  for (int line : file.excludedDecisionLines) {
    if (file.excludedLines.count(line) != 0) continue;
    out += separator + "{\"line\": " + Number(static_cast<long long>(line)) +
           ", \"scope\": \"decisions\", \"reason\": " + Text(ExclusionReason(file, line)) + "}";
    separator = ", ";
  }
  out += "]}";
}

}  // namespace

void JsonReport(const Coverage& coverage, McdcCriterion criterion, std::int64_t timestamp, const std::string& version,
                ReportText& out) {
  // The totals precede the files in the output, so they need a pass of their own. FileObject works
  // out the lines again, which costs time but keeps the lines of just one file in memory.
  Figures total;
  LineFigures lines;
  for (const FileCoverage& file : coverage.files) {
    total.Add(FileFigures(file));
    lines.Add(FileLines(file, false));
  }
  // The first "version" is that of the format, the one inside "tool" that of the program.
  out += "{\"format\": \"vrcov-report\", \"version\": 1, \"tool\": {\"name\": \"vrcov\", \"version\": " +
         Text(version) + "}, \"timestamp\": " + std::to_string(timestamp) + ", \"root\": " +
         (coverage.root.empty() ? std::string("null") : Text(coverage.root)) + ", \"modes\": " + Text(ModesOf(coverage)) +
         ",\n \"totals\": " + TotalsObject(total, lines) + ",\n \"files\": [";
  // The first file follows a bare line break, later ones a comma; with no files the array holds
  // only white space, which is still valid JSON.
  const char* separator = "\n";
  for (const FileCoverage& file : coverage.files) {
    out += separator;
    FileObject(file, criterion, out);
    separator = ",\n";
  }
  out += "\n]}\n";
}

}  // namespace vrcov
