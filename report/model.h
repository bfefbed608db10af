// The merged model: every instrumented file with its map, the counts of
// all data files added up, its source text and its excluded lines.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "report/coverage_map.h"

namespace vrcov {

struct FileCoverage {
  CoverageMap map;
  std::string displayPath;             // the source, relative to --root when given
  bool hasData = false;                // some data record named this file
  std::vector<std::uint64_t> counts;   // per counter
  bool sourceRead = false;
  std::string sourceError;             // why the source could not be read
  std::vector<std::string> sourceLines;
  std::set<int> excludedLines;          // every path of these lines
  std::set<int> excludedDecisionLines;  // the decision outcomes of these lines

  /// The indexes into map.probes of a function's probes (-1: outside every function).
  const std::vector<int>& ProbesOf(int function) const { return probesOf[function + 1]; }
  std::vector<std::vector<int>> probesOf;  // [function + 1]

  /// The indexes into map.lines of a function's statement lines.
  const std::vector<int>& LinesOf(int function) const { return linesOf[function + 1]; }
  std::vector<std::vector<int>> linesOf;  // [function + 1]

  std::uint64_t Count(const Probe& probe) const { return probe.counter < 0 ? 0 : counts[probe.counter]; }
  /// The sum of the statement line's counters (0 when the sum comes out
  /// below 0: a count the program's own jumps, an exception or an exit,
  /// took from the path); only for a counted line.
  std::uint64_t Count(const StatementLine& line) const;
  /// Counters that stand in a conditional clause which no program that
  /// counted the file compiled (known only from data: a file without any
  /// has none).
  std::vector<bool> uncompiled;  // per counter, or empty
  bool NotCompiled(const Probe& probe) const {
    return probe.counter >= 0 && !uncompiled.empty() && uncompiled[probe.counter];
  }
  /// A statement line counted by a counter that was never compiled.
  bool NotCompiled(const StatementLine& line) const {
    if (uncompiled.empty()) return false;
    for (const auto& term : line.terms)
      if (uncompiled[term.first]) return true;
    return false;
  }
  bool Excluded(int line) const { return excludedLines.count(line) != 0; }
  /// An entry goes with its function, whose head may stand on another line.
  bool Excluded(const Probe& probe) const {
    if (probe.kind == Kind::kEntry && probe.function >= 0 && Excluded(map.functions[probe.function].line)) return true;
    return Excluded(probe.line) || (probe.decision != 0 && excludedDecisionLines.count(probe.line) != 0);
  }
};

struct Coverage {
  std::vector<FileCoverage> files;  // sorted by display path
  std::string root;                 // absolute, empty without --root
};

/// A directory that moved: a path beneath `from` is read beneath `to`.
struct PathMap {
  std::string from;
  std::string to;
};

struct LoadRequest {
  std::vector<std::string> dataFiles;
  std::vector<std::string> mapDirs;
  std::string root;
  std::vector<PathMap> pathMaps;  // the first that holds a path moves it
  bool strict = false;            // counts of superseded instrumentations refuse the run
  /// Which sources (by the path their map names, moved) the reports show;
  /// empty: every one.  Maps found under the map directories whose
  /// sources lie outside `root` (when given) are not shown either.
  std::function<bool(const std::string& source)> shows;
};

/// Reads every data file and the maps they name (and every map under the map
/// directories), merges the counts per identity and reads the sources.  On
/// failure `error` names the file and what is wrong.  Notes that do not stop
/// the run (unmatched exclusion markers, skipped maps) go to `notes`.
bool LoadCoverage(const LoadRequest& request, Coverage* coverage, std::vector<std::string>* notes, std::string* error);

/// Marks the counters of the clauses whose own counter is 0 as never
/// compiled; a file without data keeps none marked.
void MarkUncompiled(FileCoverage* file);

/// Figures of a file, of one function of it, or of a whole run.
struct Figures {
  int functions = 0;
  int functionsEntered = 0;
  int paths = 0;
  int pathsCovered = 0;
  int excluded = 0;     // paths on excluded lines
  int notCounted = 0;   // probes without a counter
  int notCompiled = 0;  // paths the compiler never saw
  int functionsNotCompiled = 0;
  int functionsNotCounted = 0;  // functions whose entry has no counter
  int lines = 0;         // statement lines with a count
  int linesCovered = 0;
  int linesNotCounted = 0;

  void Add(const Figures& other);
};

/// What is known of a function.  Only entered and not entered functions
/// are in the figures: an excluded one is left out by the user, a function
/// in a clause no program compiled does not exist there, and one whose
/// entry has no counter cannot be said to have run or not.
enum class FunctionState { kEntered, kNotEntered, kExcluded, kNotCompiled, kNotCounted };
FunctionState StateOf(const FileCoverage& file, int function);
/// "entered", "not entered", "excluded", "not compiled", "not counted".
const char* StateSpelling(FunctionState state);
/// The entry of a function; null when it has none.
const Probe* EntryOf(const FileCoverage& file, int function);
/// Entered or not entered: the function counts in the figures.
bool FunctionInFigures(const FileCoverage& file, int function);
/// A function is entered when its entry was counted.
bool FunctionEntered(const FileCoverage& file, int function);
bool FunctionExcluded(const FileCoverage& file, int function);
/// `function` -1 gives the figures of the paths outside every function.
Figures FunctionFigures(const FileCoverage& file, int function);
Figures FileFigures(const FileCoverage& file);

/// What a line of a file carries, for the line-based formats.
struct LineInfo {
  std::uint64_t count = 0;  // the most any statement, decision or path of the line was reached
  bool statement = false;   // a statement begins on the line
  int function = -1;        // of that statement
  int outcomes = 0;         // decision outcomes on the line
  int outcomesTaken = 0;
  std::vector<const Probe*> probes;  // in map order
};
/// The counted lines of a file (its probes' and its statements'), excluded
/// lines left out unless `withExcluded`.
std::map<int, LineInfo> FileLines(const FileCoverage& file, bool withExcluded);

/// Whether any file of the run has statement lines (maps from before line
/// counts have none).
bool HasStatementLines(const Coverage& coverage);

/// One path that was never taken, sorted by file and line.
struct Uncovered {
  const FileCoverage* file;
  const Probe* probe;
};
std::vector<Uncovered> UncoveredPaths(const Coverage& coverage);
/// The list line: "<file>:<line>: <kind>[: <text>]", Printable.
std::string UncoveredLine(const FileCoverage& file, const Probe& probe);
/// The line a path is listed at: its own, or for an entry its function's
/// (the head's line).
int PlaceLine(const FileCoverage& file, const Probe& probe);
/// The probe's text for people: line breaks and tabs as single blanks; the
/// function's name for an entry.
std::string ProbeText(const FileCoverage& file, const Probe& probe);
/// A source text on one line: its line breaks, tabs and runs of blanks as
/// single blanks, none at either end.
std::string FlatText(const std::string& text);

/// `text` for a terminal or a log: a control character is written as `\n`,
/// `\r`, `\t` or `\xNN`, so that a name from a map can neither break a
/// line of the output nor drive the terminal.
std::string Printable(const std::string& text);

/// "58.3%": rounded down to a tenth, so that only full coverage reads 100%;
/// "-" when there is nothing to cover.
std::string FormatPercent(long long covered, long long total);
/// The probe mode(s) of the run: "count", or "count (2 files), flag (1 file)".
std::string ModesOf(const Coverage& coverage);

}  // namespace vrcov
