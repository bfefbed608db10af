// The map of one instrumented file: which counter is which function entry,
// decision outcome or path, with its line and condition text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrcov {

enum class Kind {
  kEntry, kReturn, kIfTrue, kIfFalse, kWhileTrue, kWhileFalse, kDoTrue, kDoFalse,
  kForTrue, kForFalse, kForeach, kCase, kDefault, kDefaultImplicit, kCatch, kSynchronized,
  kSwitch  // a switch whose decision is not counted (its probe has no counter)
};

/// The kind for its map word; false when the word names no kind.
bool KindFromWord(std::string_view word, Kind* kind);
/// The kind's map word: "entry", "if-true", "default-implicit".
const char* KindWord(Kind kind);
/// How people read an outcome that was not taken: "if true", "case 3",
/// "catch IOException", "function not entered".
std::string KindSpelling(Kind kind, const std::string& text);
/// The name of an outcome that was taken: "entry" and "return" for those
/// two kinds, the spelling for the others.
std::string KindTakenSpelling(Kind kind, const std::string& text);
/// True when the spelling already holds the probe's text (case, catch).
bool SpellingHoldsText(Kind kind);

struct Function {
  int index = 0;
  int line = 0;
  std::string name;
};

struct Probe {
  int counter = -1;   // -1: not counted, `text` says why
  int function = -1;  // -1: outside every function
  int decision = 0;   // 0: no decision outcome
  int line = 0;
  Kind kind = Kind::kEntry;
  std::string text;
};

/// A line on which a statement begins, with the counters whose sum counts
/// it (each with its coefficient); `counted` false when no probe tells.
struct StatementLine {
  int function = -1;
  int line = 0;
  bool counted = true;
  std::vector<std::pair<int, int>> terms;  // counter, coefficient
};

/// A conditional-compilation clause that holds counters: its own counter
/// counts the translation units that compiled it, and the counters
/// first .. end-1 stand in it.
struct Clause {
  int counter = 0;
  int line = 0;
  int first = 0;
  int end = 0;
};

/// One path of a decision's short-circuit evaluation (a test vector): each
/// condition's value, 'T', 'F' or '-' when it was not evaluated, and the
/// decision's outcome.
struct TestVector {
  int counter = 0;
  std::string values;
  bool outcome = false;
};

/// A decision of two or more conditions.  With vectors, each path of its
/// evaluation has a counter; without (more conditions or paths than the
/// kit records), each condition counts its own true and false outcome.
struct ConditionDecision {
  int decision = 0;
  int line = 0;
  std::string structure;                // (1&&!(2||3)): how the conditions combine
  bool withVectors = true;
  std::vector<std::string> conditions;  // their source texts, from the left
  std::vector<TestVector> vectors;      // in the order of their counters
  std::vector<std::pair<int, int>> conditionCounters;  // true, false (without vectors)
};

struct CoverageMap {
  std::string path;  // where it was read
  std::string identity;
  std::string key;
  std::string source;
  std::string digest;  // of the source's bytes when instrumented; "-": unknown
  std::string copy;
  std::string date;
  std::string language;
  std::string mode;
  int counters = 0;
  std::vector<Function> functions;
  std::vector<Probe> probes;
  std::vector<StatementLine> lines;  // maps made before line counts have none
  std::vector<Clause> clauses;
  std::vector<ConditionDecision> conditionDecisions;  // maps made before MC/DC have none
};

/// True for "count", "atomic" and "flag".
bool IsMode(std::string_view word);

/// The digest of a source's bytes, as a map's `digest` record holds it.
std::string SourceDigest(std::string_view bytes);

/// Reads and checks a whole map, also against its identity.  On failure `error` reads
/// "<path>:<line>: <what is wrong>" (or "<path>: ..." for the whole file);
/// `namedBy`, when not empty, is the "<data file>:<line>" of the record that
/// named the map, and the message names it too.
bool ReadMap(const std::string& path, const std::string& namedBy, CoverageMap* map, std::string* error);

}  // namespace vrcov
