/*
 * Reads a coverage map, a text of tab-separated records, into a CoverageMap, and refuses it with a
 * message when something in it does not fit. ReadMap opens the file and hands its LineReader to a
 * MapParser, whose Parse takes the version line, the nine header records in fixed order, then the
 * records up to "end". Each record method checks its own fields and appends to the map; what
 * depends on the whole map waits for the end record, and the parser keeps the records' line
 * indexes for those later messages. Parse also feeds the records to a checksum that must give the
 * header's identity. The remaining functions turn probe kinds into words and report texts.
 */
#include "report/coverage_map.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "report/fields.h"
#include "report/line_sums.h"

namespace vrcov {

namespace {

// `word` is the kind as a probe record writes it, `spelling` the text that KindSpelling starts
// from. Only KindFromWord reads `kind`; KindWord and KindSpelling find the entry by its position.
struct KindName {
  Kind kind;
  const char* word;
  const char* spelling;
};

// ORDER: the entries follow enum Kind.
constexpr std::array<KindName, 17> KIND_NAMES = {{
    {Kind::kEntry, "entry", "function not entered"},
    {Kind::kReturn, "return", "return not executed"},
    {Kind::kIfTrue, "if-true", "if true"},
    {Kind::kIfFalse, "if-false", "if false"},
    {Kind::kWhileTrue, "while-true", "while true"},
    {Kind::kWhileFalse, "while-false", "while false"},
    {Kind::kDoTrue, "do-true", "do-while true"},
    {Kind::kDoFalse, "do-false", "do-while false"},
    {Kind::kForTrue, "for-true", "for true"},
    {Kind::kForFalse, "for-false", "for false"},
    {Kind::kForeach, "foreach", "for-each body"},
    {Kind::kCase, "case", "case"},
    {Kind::kDefault, "default", "default"},
    {Kind::kDefaultImplicit, "default-implicit", "default (implicit)"},
    {Kind::kCatch, "catch", "catch"},
    {Kind::kSynchronized, "synchronized", "synchronized"},
    {Kind::kSwitch, "switch", "switch"},
}};

// The structure of an mcdc record: E := K | !E | (E&&E) | (E||E), with the
// conditions 1 .. n each once, from the left.
// (Nested deeper than any decision a compiler takes, it is refused.)
constexpr int MAX_STRUCTURE_DEPTH = 4096;

// Recursive descent over one E. On success *pos stands just after the part and *next is the number
// the next condition must have; on failure both stay wherever the parse stopped. For "(1&&!2)" the
// call reads 1 (next becomes 2), "&&", then "!" and 2 (next becomes 3), then ")", and ends with
// *pos at 7.
bool StructurePart(std::string_view text, std::size_t* pos, std::size_t* next, int depth = 0) {
  // The check on *pos guards the text[*pos] reads below. The one on depth bounds the recursion,
  // which goes one level deeper for each "!" or "(" and could otherwise exhaust the stack on a
  // long run of them.
  if (*pos >= text.size() || depth > MAX_STRUCTURE_DEPTH) return false;
  if (text[*pos] == '!') {
    ++*pos;
    return StructurePart(text, pos, next, depth + 1);
  }
  if (text[*pos] == '(') {
    ++*pos;
    if (!StructurePart(text, pos, next, depth + 1)) return false;
    // After a part has been read *pos is at most text.size(), so substr cannot throw; near the end
    // it gives fewer than two characters, which match neither operator.
    if (text.substr(*pos, 2) != "&&" && text.substr(*pos, 2) != "||") return false;
    *pos += 2;
    if (!StructurePart(text, pos, next, depth + 1) || *pos >= text.size() || text[*pos] != ')') return false;
    ++*pos;
    return true;
  }
  // Takes at most nine digits; a longer number leaves digits over and cannot match.
  std::size_t end = *pos;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - *pos < 9) ++end;
  // Comparing the text, not a parsed number, also refuses a leading zero: "01" is not condition 1.
  if (end == *pos || text.substr(*pos, end - *pos) != std::to_string(*next)) return false;
  ++*next;
  *pos = end;
  return true;
}

// Besides being well formed, the structure must use up the whole text and leave `next` one past
// the last condition. "(1||2)" ends with pos 6 and next 3, which fits two conditions and is
// refused for three.
bool StructureFits(std::string_view text, std::size_t conditions, std::string* why) {
  std::size_t pos = 0, next = 1;
  if (!StructurePart(text, &pos, &next) || pos != text.size() || next != conditions + 1) {
    *why = "the mcdc record's structure '" + std::string(text) + "' is not one of its " +
           std::to_string(conditions) + " conditions from the left";
    return false;
  }
  return true;
}

// Reads the map line by line; every failure names the line.
class MapParser {
 public:
  // Keeps a reference to `path` and the two pointers without owning them, so all three must
  // outlive the parser.
  MapParser(const std::string& path, CoverageMap* map, std::string* error)
      : path_(path), map_(map), error_(error) {}

  bool Parse(LineReader& reader);

 private:
  // Takes a line index counted from 0 and reports it counted from 1. The result is false in every
  // case, so that a caller can write "return Fail(...)".
  bool Fail(std::size_t lineIndex, const std::string& what) {
    *error_ = path_ + ":" + std::to_string(lineIndex + 1) + ": " + what;
    return false;
  }
  // The map ended (`lastIndex` its last line) where `what` was expected, or
  // could not be read on.
  bool Ended(const LineReader& reader, std::size_t lastIndex, const std::string& what) {
    // An empty Error() means the text simply ended. After a read failure `what` is not used, which
    // is why Parse passes "" where it has already seen an error.
    if (reader.Error().empty()) return Fail(lastIndex, what);
    *error_ = path_ + ": cannot read the map: " + reader.Error();
    return false;
  }
  bool Header(std::size_t index, std::string_view line, const char* name, std::string* value);
  bool FunctionRecord(std::size_t index, const std::vector<std::string_view>& fields);
  bool ProbeRecord(std::size_t index, const std::vector<std::string_view>& fields);
  bool LineRecord(std::size_t index, const std::vector<std::string_view>& fields);
  bool ClauseRecord(std::size_t index, const std::vector<std::string_view>& fields);
  bool ConditionRecord(std::size_t index, const std::vector<std::string_view>& fields);
  bool EndRecord(std::size_t index, const std::vector<std::string_view>& fields);
  bool CheckCounters(std::size_t endIndex);

  const std::string& path_;
  CoverageMap* map_;
  std::string* error_;
  // Runs parallel to map_->probes: the line index of each probe's record, for the messages of
  // CheckCounters.
  std::vector<std::size_t> probeLines_;
  std::vector<std::pair<std::size_t, int>> lineFunctions_;  // record line and function of the parts records
  // -1 until the first parts record; line and bind records need one before them.
  int partsFunction_ = -1;  // the function of the last parts record
  // Collects the parts, bind and line records; CheckCounters resolves them into map_->lines once
  // the whole map has been read.
  LineSums lineSums_;
  // Runs parallel to map_->clauses, as probeLines_ does to the probes.
  std::vector<std::size_t> clauseLines_;
  std::size_t conditionRecords_ = 0;                 // mcdc, vector and condition records
  // A vector record adds one entry, a condition record two, one for each of its counters.
  std::vector<std::pair<std::size_t, int>> conditionCounterLines_;  // record line, counter
  // Runs parallel to map_->conditionDecisions, so that EndRecord can name the mcdc record that is
  // left incomplete.
  std::vector<std::size_t> decisionLines_;           // of the mcdc records
};

// Reads one header record, which must have exactly two fields and the expected name: the headers
// cannot be reordered or left out. `value` receives the unescaped text.
bool MapParser::Header(std::size_t index, std::string_view line, const char* name, std::string* value) {
  auto fields = SplitFields(line);
  if (fields.size() != 2 || fields[0] != name)
    return Fail(index, std::string("expected the '") + name + "' record");
  if (!Unescape(fields[1], value)) return Fail(index, std::string("bad escape in the '") + name + "' record");
  return true;
}

bool MapParser::FunctionRecord(std::size_t index, const std::vector<std::string_view>& fields) {
  // function <index> <line> <name>
  if (fields.size() != 4) return Fail(index, "a function record has 4 fields, this one " + std::to_string(fields.size()));
  long long number, line;
  // The upper limit, 2 to the power 30, is checked on the long long before the value is narrowed,
  // so the casts to int below cannot overflow.
  if (!ParseInt(fields[1], false, &number) || !ParseInt(fields[2], false, &line) || line < 1 || line > 1 << 30)
    return Fail(index, "bad number in the function record");
  // Functions must come numbered 0, 1, 2 and so on, so that a function's index is also its
  // position in map_->functions. CheckCounters relies on this when it compares a function number
  // with the size of the list.
  if (number != static_cast<long long>(map_->functions.size()))
    return Fail(index, "function " + std::string(fields[1]) + " out of order (expected " +
                           std::to_string(map_->functions.size()) + ")");
  Function function;
  function.index = static_cast<int>(number);
  function.line = static_cast<int>(line);
  if (!Unescape(fields[3], &function.name)) return Fail(index, "bad escape in the function name");
  map_->functions.push_back(std::move(function));
  return true;
}

bool MapParser::ProbeRecord(std::size_t index, const std::vector<std::string_view>& fields) {
  // probe <counter> <function index> <decision> <line> <kind> <text>
  if (fields.size() != 7) return Fail(index, "a probe record has 7 fields, this one " + std::to_string(fields.size()));
  long long counter, function, decision, line;
  if (!ParseInt(fields[1], true, &counter) || !ParseInt(fields[2], true, &function) ||
      !ParseInt(fields[3], false, &decision) || !ParseInt(fields[4], false, &line))
    return Fail(index, "bad number in the probe record");
  // -1 is let through for a probe without a counter, which CheckCounters skips. With 5 counters
  // the values -1 to 4 pass. The header's count is already known here, so that CheckCounters can
  // later index by counter without a check of its own.
  if (counter < -1 || counter >= map_->counters)
    return Fail(index, "counter " + std::string(fields[1]) + " outside 0.." + std::to_string(map_->counters - 1));
  // Whether the function exists is not checked yet, since its record may still follow;
  // CheckCounters does it. -1 passes there too.
  if (function < -1 || function > 1 << 30 || decision > 1 << 30 || line < 1 || line > 1 << 30)
    return Fail(index, "number out of range in the probe record");
  Probe probe;
  probe.counter = static_cast<int>(counter);
  probe.function = static_cast<int>(function);
  probe.decision = static_cast<int>(decision);
  probe.line = static_cast<int>(line);
  if (!KindFromWord(fields[5], &probe.kind)) return Fail(index, "unknown kind '" + std::string(fields[5]) + "'");
  if (!Unescape(fields[6], &probe.text)) return Fail(index, "bad escape in the probe text");
  map_->probes.push_back(std::move(probe));
  // Pushed together with the probe, after the last check that can fail, so the two lists keep the
  // same length.
  probeLines_.push_back(index);
  return true;
}

// parts <function> <part>:<counter> ...   then the function's
// line <line> <terms>   and   bind <part> <terms>
bool MapParser::LineRecord(std::size_t index, const std::vector<std::string_view>& fields) {
  const std::string kind(fields[0]);
  if (fields.size() != 3)
    return Fail(index, "a " + kind + " record has 3 fields, this one " + std::to_string(fields.size()));
  std::string what;
  if (kind == "parts") {
    long long function;
    if (!ParseInt(fields[1], false, &function) || function > 1 << 30)
      return Fail(index, "bad function number in the parts record");
    partsFunction_ = static_cast<int>(function);
    // Noted for CheckCounters, because the function's own record may come later in the map.
    lineFunctions_.emplace_back(index, partsFunction_);
    if (!lineSums_.AddParts(partsFunction_, fields[2], map_->counters, &what)) return Fail(index, what + " in the parts record");
    return true;
  }
  if (partsFunction_ < 0) return Fail(index, "a " + kind + " record before every parts record");
  // A bind record has a part in this field, not a line number, so the number is parsed for line
  // records only and the 1 is just a valid filler.
  long long line = 1;
  if (kind == "line" && (!ParseInt(fields[1], false, &line) || line < 1 || line > 1 << 30))
    return Fail(index, "bad line number in the line record");
  bool good = kind == "bind" ? lineSums_.AddBinding(partsFunction_, fields[1], fields[2], &what)
                             : lineSums_.AddLine(partsFunction_, static_cast<int>(line), fields[2], &what);
  if (!good) return Fail(index, what + " in the " + kind + " record");
  return true;
}

bool MapParser::ClauseRecord(std::size_t index, const std::vector<std::string_view>& fields) {
  // clause <counter> <line> <first counter> <end counter>
  if (fields.size() != 5) return Fail(index, "a clause record has 5 fields, this one " + std::to_string(fields.size()));
  long long counter, line, first, end;
  if (!ParseInt(fields[1], false, &counter) || !ParseInt(fields[2], false, &line) ||
      !ParseInt(fields[3], false, &first) || !ParseInt(fields[4], false, &end))
    return Fail(index, "bad number in the clause record");
  // `end` may equal the number of counters, and first must lie below it: with 10 counters, 8 to 10
  // passes, while 8 to 8 and 8 to 11 are refused.
  if (counter >= map_->counters || end > map_->counters || first >= end || line < 1 || line > 1 << 30)
    return Fail(index, "number out of range in the clause record");
  map_->clauses.push_back({static_cast<int>(counter), static_cast<int>(line), static_cast<int>(first),
                           static_cast<int>(end)});
  clauseLines_.push_back(index);
  return true;
}

// mcdc <decision> <line> <structure> vectors|conditions <text 1> ... <text n>
// then its paths     vector <counter> <decision> <values> <outcome>
// or its conditions  condition <decision> <k> <true counter> <false counter>
bool MapParser::ConditionRecord(std::size_t index, const std::vector<std::string_view>& fields) {
  const std::string kind(fields[0]);
  // Counted for all three kinds of record, because the last field of the end record announces
  // their sum.
  ++conditionRecords_;
  if (kind == "mcdc") {
    long long decision, line;
    // Five fields come before the condition texts, so the minimum of 7 asks for at least two
    // conditions.
    if (fields.size() < 7) return Fail(index, "an mcdc record has 7 fields or more, this one " + std::to_string(fields.size()));
    if (!ParseInt(fields[1], false, &decision) || !ParseInt(fields[2], false, &line) || decision < 1 ||
        decision > 1 << 30 || line < 1 || line > 1 << 30)
      return Fail(index, "bad number in the mcdc record");
    if (fields[4] != "vectors" && fields[4] != "conditions")
      return Fail(index, "the mcdc record's form is '" + std::string(fields[4]) + "' (vectors or conditions)");
    ConditionDecision entry;
    entry.decision = static_cast<int>(decision);
    entry.line = static_cast<int>(line);
    entry.structure = std::string(fields[3]);
    entry.withVectors = fields[4] == "vectors";
    for (std::size_t i = 5; i < fields.size(); ++i) {
      std::string text;
      if (!Unescape(fields[i], &text)) return Fail(index, "bad escape in a condition's text");
      entry.conditions.push_back(std::move(text));
    }
    std::string why;
    // Ties the structure to the number of texts just read; the vector and condition records are
    // then checked against that number alone.
    if (!StructureFits(entry.structure, entry.conditions.size(), &why)) return Fail(index, why);
    map_->conditionDecisions.push_back(std::move(entry));
    decisionLines_.push_back(index);
    return true;
  }
  if (fields.size() != 5) return Fail(index, "a " + kind + " record has 5 fields, this one " + std::to_string(fields.size()));
  long long a, b;
  if (!ParseInt(fields[1], false, &a) || !ParseInt(fields[2], false, &b))
    return Fail(index, "bad number in the " + kind + " record");
  if (map_->conditionDecisions.empty()) return Fail(index, "a " + kind + " record before every mcdc record");
  // Vector and condition records belong to the mcdc record read last, so they must follow it
  // before the next mcdc record starts. The reference stays valid because nothing below adds to
  // conditionDecisions.
  ConditionDecision& entry = map_->conditionDecisions.back();
  const std::size_t n = entry.conditions.size();
  if (kind == "vector") {
    // vector <counter> <decision> <values> <outcome>
    if (!entry.withVectors || b != entry.decision)
      return Fail(index, "the vector record does not follow the mcdc record of its decision");
    if (a >= map_->counters) return Fail(index, "counter " + std::string(fields[1]) + " outside 0.." +
                                                    std::to_string(map_->counters - 1));
    // One character for each condition, in order: with three conditions "TF-" fits, while "TF" is
    // too short and "TFX" holds a foreign letter.
    if (fields[3].size() != n || fields[3].find_first_not_of("TF-") != std::string_view::npos ||
        (fields[4] != "T" && fields[4] != "F"))
      return Fail(index, "the vector record's values are not one of T, F, - per condition and an outcome T or F");
    entry.vectors.push_back({static_cast<int>(a), std::string(fields[3]), fields[4] == "T"});
    conditionCounterLines_.emplace_back(index, static_cast<int>(a));
    return true;
  }
  // condition <decision> <k> <true counter> <false counter>
  long long t, f;
  // The conditions must come in order without gaps: after two condition records only k = 3 is
  // accepted, and not even that when the decision has just two conditions. The parses of t and f
  // stand in this chain, so both are set once it has passed.
  if (entry.withVectors || a != entry.decision || !ParseInt(fields[3], false, &t) || !ParseInt(fields[4], false, &f) ||
      b != static_cast<long long>(entry.conditionCounters.size() + 1) || b > static_cast<long long>(n))
    return Fail(index, "the condition record does not follow its decision's mcdc record and conditions");
  if (t >= map_->counters || f >= map_->counters) return Fail(index, "counter outside 0.." + std::to_string(map_->counters - 1));
  entry.conditionCounters.emplace_back(static_cast<int>(t), static_cast<int>(f));
  conditionCounterLines_.emplace_back(index, static_cast<int>(t));
  // Both counters are claimed separately in CheckCounters, so a condition that names the same
  // counter twice is refused there.
  conditionCounterLines_.emplace_back(index, static_cast<int>(f));
  return true;
}

// Compares the announced totals with what was read, which shows up records that were lost or
// added. The two optional counts default to 0, so a map that holds clauses or condition records
// must announce them.
bool MapParser::EndRecord(std::size_t index, const std::vector<std::string_view>& fields) {
  // end <functions> <probes> [<clauses> [<records of conditions>]]
  long long functions, probes, clauses = 0, conditions = 0;
  // The field count is tested first in each optional part, so fields[3] and fields[4] are read
  // only where they exist.
  if (fields.size() < 3 || fields.size() > 5 || !ParseInt(fields[1], false, &functions) ||
      !ParseInt(fields[2], false, &probes) || (fields.size() >= 4 && !ParseInt(fields[3], false, &clauses)) ||
      (fields.size() == 5 && !ParseInt(fields[4], false, &conditions)))
    return Fail(index, "bad end record");
  if (conditions != static_cast<long long>(conditionRecords_))
    return Fail(index, "the end record announces " + std::to_string(conditions) +
                           " records of conditions, the map holds " + std::to_string(conditionRecords_));
  // Only now is it certain that no more records follow for the last decision, so completeness is
  // checked here for all of them.
  for (std::size_t i = 0; i < map_->conditionDecisions.size(); ++i) {
    const ConditionDecision& entry = map_->conditionDecisions[i];
    // ConditionRecord has already refused surplus condition records, so a difference here means
    // that some are missing.
    if (entry.withVectors ? entry.vectors.empty() : entry.conditionCounters.size() != entry.conditions.size())
      return Fail(decisionLines_[i], entry.withVectors ? "the mcdc record has no vector records"
                                                       : "the mcdc record lacks condition records");
  }
  if (clauses != static_cast<long long>(map_->clauses.size()))
    return Fail(index, "the end record announces " + std::to_string(clauses) + " clauses, the map holds " +
                           std::to_string(map_->clauses.size()));
  if (functions != static_cast<long long>(map_->functions.size()) ||
      probes != static_cast<long long>(map_->probes.size()))
    return Fail(index, "the end record announces " + std::string(fields[1]) + " functions and " +
                           std::string(fields[2]) + " probes, the map holds " +
                           std::to_string(map_->functions.size()) + " and " + std::to_string(map_->probes.size()));
  return true;
}

// Every counter belongs to exactly one probe or clause; every probe names a
// known function.
bool MapParser::CheckCounters(std::size_t endIndex) {
  // Holds who claimed each counter, -1 while nobody has. Probes enter their index, clauses
  // continue after the probes, and all condition counters share the one value after those: with 3
  // probes and 2 clauses these are 0 to 2, 3 to 4, and 5. Only the probe loop turns an owner back
  // into a record line, while all owners are still probes; later it matters only that the value is
  // not negative.
  std::vector<int> owner(map_->counters, -1);
  for (std::size_t i = 0; i < map_->probes.size(); ++i) {
    const Probe& probe = map_->probes[i];
    if (probe.function >= static_cast<int>(map_->functions.size()))
      return Fail(probeLines_[i], "probe names function " + std::to_string(probe.function) + ", the map has " +
                                      std::to_string(map_->functions.size()));
    // Comes after the function check, so a probe without a counter must still name a valid
    // function.
    if (probe.counter < 0) continue;
    if (owner[probe.counter] >= 0)
      return Fail(probeLines_[i], "counter " + std::to_string(probe.counter) + " already belongs to the probe of line " +
                                      std::to_string(probeLines_[owner[probe.counter]] + 1));
    owner[probe.counter] = static_cast<int>(i);
  }
  for (std::size_t i = 0; i < map_->clauses.size(); ++i) {
    int counter = map_->clauses[i].counter;
    if (owner[counter] >= 0)
      return Fail(clauseLines_[i], "counter " + std::to_string(counter) + " already belongs to a probe");
    owner[counter] = static_cast<int>(map_->probes.size() + i);
  }
  for (const auto& [index, counter] : conditionCounterLines_) {
    if (owner[counter] >= 0) return Fail(index, "counter " + std::to_string(counter) + " already belongs to a probe");
    owner[counter] = static_cast<int>(map_->probes.size() + map_->clauses.size());
  }
  // The loops above refused counters claimed twice; this one refuses those claimed by nobody.
  for (int c = 0; c < map_->counters; ++c)
    if (owner[c] < 0) return Fail(endIndex, "counter " + std::to_string(c) + " belongs to no probe");
  for (const auto& [index, function] : lineFunctions_)
    if (function >= static_cast<int>(map_->functions.size()))
      return Fail(index, "the record names function " + std::to_string(function) + ", the map has " +
                             std::to_string(map_->functions.size()));
  // Resolved last, when the functions named by the parts records are known to exist.
  map_->lines = lineSums_.Resolve();
  return true;
}

// The identity the map's records give: the checksums of the source's
// digest, the language, the mode, the source's file name and the record
// lines, as bytes.  This is what comes before the records; they are added as
// they are read.
Checksums IdentityBeforeRecords(const CoverageMap& map, std::string_view escapedSource) {
  // Only the part after the last "/" counts: "src/a.c" gives "a.c", so the source's directory does
  // not affect the identity. Without a "/" rfind gives npos, and npos + 1 wraps to 0, which takes
  // the whole name.
  std::string_view name = escapedSource.substr(escapedSource.rfind('/') + 1);
  Checksums sums;
  sums.Add(map.digest + "\n" + map.language + "\n" + map.mode + "\n");
  sums.Add(name);
  sums.Add("\n");
  return sums;
}

// The map is read a line at a time: what it takes is what it holds, not its
// text as well.
bool MapParser::Parse(LineReader& reader) {
  std::string_view line;
  // Next returns false both at the end of the text and on a read failure; Error() tells them
  // apart.
  if (!reader.Next(&line)) {
    if (!reader.Error().empty()) return Ended(reader, 0, "");
    *error_ = path_ + ": empty file, not a vrcov map";
    return false;
  }
  if (line != "vrcov-map\t2") {
    if (line == "vrcov-map\t1")
      return Fail(0, "a map of an earlier vrinst (format 1, which holds no digest of the source): instrument the "
                     "file again");
    // 10 is the length of "vrcov-map" and its tab; the rest of the line is the version.
    if (line.substr(0, 10) == "vrcov-map\t") return Fail(0, "unsupported map version '" + std::string(line.substr(10)) + "'");
    *error_ = path_ + ": not a vrcov map (its first line is not 'vrcov-map<TAB>2')";
    return false;
  }
  static const char* const HEADERS[] = {"identity", "key",  "source",   "digest", "copy",
                                        "date",     "language", "mode", "counters"};
  constexpr std::size_t HEADER_COUNT = sizeof HEADERS / sizeof HEADERS[0];
  std::string counters;
  // Runs parallel to HEADERS: the value of header h goes to values[h], so the two lists must be
  // changed together.
  std::string* values[] = {&map_->identity, &map_->key,      &map_->source, &map_->digest, &map_->copy,
                           &map_->date,     &map_->language, &map_->mode,   &counters};
  std::string escapedSource;
  // The version line has index 0, so header h stands at index h + 1. The fixed indexes in the
  // checks below follow from this: digest 4, language 7, mode 8, counters 9.
  for (std::size_t h = 0; h < HEADER_COUNT; ++h) {
    std::size_t index = h + 1;
    if (!reader.Next(&line)) return Ended(reader, index - 1, "truncated: the header ends early");
    if (!Header(index, line, HEADERS[h], values[h])) return false;
    // Header stores the unescaped name, but the identity is taken over the name as the map writes
    // it. Header has just made sure that the second field exists.
    if (values[h] == &map_->source) escapedSource = std::string(SplitFields(line)[1]);
  }
  if (!IsIdentity(map_->identity)) return Fail(1, "the identity is not 16 lowercase hex digits");
  if (map_->digest != "-" && !IsIdentity(map_->digest))
    return Fail(4, "the source's digest is neither 16 lowercase hex digits nor '-'");
  if (map_->language != "C" && map_->language != "C++" && map_->language != "Java")
    return Fail(7, "unknown language '" + map_->language + "'");
  if (!IsMode(map_->mode)) return Fail(8, "unknown mode '" + map_->mode + "' (count, atomic or flag)");
  long long n;
  if (!ParseInt(counters, false, &n) || n > 1 << 30) return Fail(9, "bad counter count '" + counters + "'");
  // Each counter has a probe record of its own, of some bytes at least: the
  // count is bounded by the bytes that follow, and so is all that is
  // allocated for it.
  constexpr std::uint64_t SHORTEST_PROBE = sizeof "probe\t0\t0\t0\t1\tentry\t\n" - 1;
  // The min keeps the unsigned subtraction from wrapping around should more be consumed than
  // Size() says. The shortest probe record is 21 bytes, newline included, so with 2100 bytes left
  // 100 counters pass and 101 are refused.
  std::uint64_t rest = reader.Size() - std::min(reader.Size(), reader.Consumed());
  if (static_cast<std::uint64_t>(n) > rest / SHORTEST_PROBE)
    return Fail(9, "the map announces " + counters + " counters, but the " + std::to_string(rest) +
                       " bytes after its header hold at most " + std::to_string(rest / SHORTEST_PROBE) +
                       " probe records (each counter has one)");
  map_->counters = static_cast<int>(n);
  // As many probes as counters, as a rule: one allocation each, not a
  // doubling that may leave half of it unused.
  map_->probes.reserve(map_->counters);
  probeLines_.reserve(map_->counters);

  Checksums identity = IdentityBeforeRecords(*map_, escapedSource);
  // The first record has index 10, after the version line and nine headers. The loop has no end
  // condition: it is left by a failure or at the end record.
  for (std::size_t index = HEADER_COUNT + 1;; ++index) {
    if (!reader.Next(&line)) return Ended(reader, index - 1, "truncated: no end record");
    auto fields = SplitFields(line);
    if (fields[0] != "end") {
      // The records are the bytes between the header and the end record.
      identity.Add(line);
      // The reader hands out lines without their newline, so it is put back for the checksum.
      identity.Add("\n");
    }
    if (fields[0] == "function") {
      if (!FunctionRecord(index, fields)) return false;
    } else if (fields[0] == "probe") {
      if (!ProbeRecord(index, fields)) return false;
    } else if (fields[0] == "line" || fields[0] == "bind" || fields[0] == "parts") {
      if (!LineRecord(index, fields)) return false;
    } else if (fields[0] == "clause") {
      if (!ClauseRecord(index, fields)) return false;
    } else if (fields[0] == "mcdc" || fields[0] == "vector" || fields[0] == "condition") {
      if (!ConditionRecord(index, fields)) return false;
    } else if (fields[0] == "end") {
      if (!EndRecord(index, fields)) return false;
      // Nothing may follow the end record, not even an empty line. When Next returns false, the
      // read must also have ended without an error.
      if (reader.Next(&line)) return Fail(index + 1, "text after the end record");
      if (!reader.Error().empty()) return Ended(reader, index, "");
      // Comes before the comparison of identities, so a map that fails both gets the message that
      // names the line.
      if (!CheckCounters(index)) return false;
      std::string computed = identity.Hex();
      if (computed != map_->identity) {
        *error_ = path_ + ": corrupt: the map's records give the identity " + computed + ", its header says " +
                  map_->identity + " (the map was changed after it was written)";
        return false;
      }
      return true;
    } else {
      return Fail(index, "unknown record '" + std::string(fields[0]) + "'");
    }
  }
}

}  // namespace

// Leaves *kind as it was when the word is unknown.
bool KindFromWord(std::string_view word, Kind* kind) {
  for (const KindName& name : KIND_NAMES)
    if (word == name.word) {
      *kind = name.kind;
      return true;
    }
  return false;
}

// "IOException e" reads "IOException", "const std::exception& e" reads
// "const std::exception&": the handler's variable is no part of what it
// catches.  A declaration without a name stays whole ("int", "unsigned long",
// "...").
std::string CaughtType(const std::string& declaration) {
  static const char* const TYPE_WORDS[] = {"int", "long", "short", "char", "double", "float", "bool",
                                           "unsigned", "signed", "wchar_t", "char8_t", "char16_t", "char32_t"};
  std::size_t end = declaration.find_last_not_of(" \t\n\r");
  if (end == std::string::npos) return declaration;
  // Walks back over the last identifier, which then occupies start to end. In "IOException e" that
  // is "e" at 12, the last character before it is at 10, and the result is the first 11
  // characters, "IOException".
  std::size_t start = end + 1;
  while (start > 0) {
    char c = declaration[start - 1];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) break;
    --start;
  }
  // The text ends in something other than an identifier, as "..." does, or its last word starts
  // with a digit and so cannot be a name.
  if (start == end + 1 || std::isdigit(static_cast<unsigned char>(declaration[start]))) return declaration;
  std::string name = declaration.substr(start, end + 1 - start);
  // A last word that is itself a type, as in "unsigned long", is not a variable.
  for (const char* word : TYPE_WORDS)
    if (name == word) return declaration;
  // With start at 0 the declaration is one word, and start - 1 would wrap around; the next line
  // returns it whole.
  std::size_t before = declaration.find_last_not_of(" \t\n\r", start == 0 ? std::string::npos : start - 1);
  if (start == 0 || before == std::string::npos) return declaration;
  char last = declaration[before];
  bool typeEnds = std::isalnum(static_cast<unsigned char>(last)) || last == '_' || last == '$' || last == '&' ||
                  last == '*' || last == '>' || last == ']';
  if (!typeEnds) return declaration;  // "a::b" or "x.y": one name
  std::string type = declaration.substr(0, before + 1);
  std::size_t first = type.find_first_not_of(" \t\n\r");
  // `type` ends in the character found at `before`, which is not blank, so `first` is never npos.
  return type.substr(first);
}

// Indexes by the enum's value, which is correct only while KIND_NAMES keeps the enum's order.
const char* KindWord(Kind kind) { return KIND_NAMES[static_cast<std::size_t>(kind)].word; }

bool SpellingHoldsText(Kind kind) { return kind == Kind::kCase || kind == Kind::kCatch; }

// The text is added for case and catch only: a case with text "3" gives "case 3", a catch with
// "IOException e" gives "catch IOException". Other kinds ignore it, and an empty text adds
// nothing.
std::string KindSpelling(Kind kind, const std::string& text) {
  std::string spelling = KIND_NAMES[static_cast<std::size_t>(kind)].spelling;
  if (kind == Kind::kCatch && !text.empty()) spelling += " " + CaughtType(text);
  else if (SpellingHoldsText(kind) && !text.empty()) spelling += " " + text;
  return spelling;
}

// For entry and return the table's spelling says that they were missed ("function not entered"),
// so an outcome that was taken needs words of its own; the other spellings serve both ways.
std::string KindTakenSpelling(Kind kind, const std::string& text) {
  if (kind == Kind::kEntry) return "entry";
  if (kind == Kind::kReturn) return "return";
  return KindSpelling(kind, text);
}

bool IsMode(std::string_view word) { return word == "count" || word == "atomic" || word == "flag"; }

std::string SourceDigest(std::string_view bytes) {
  Checksums sums;
  sums.Add(bytes);
  return sums.Hex();
}

// `namedBy` says what referred to the map and is empty when nothing did; it only affects the
// messages. If the file cannot be opened *map stays untouched. After a failed parse it holds
// whatever was read up to then, so use it only when the result is true.
bool ReadMap(const std::string& path, const std::string& namedBy, CoverageMap* map, std::string* error) {
  LineReader reader;
  std::string reason;
  if (!reader.Open(path, &reason)) {
    *error = namedBy.empty() ? path + ": cannot read the map: " + reason
                             : namedBy + ": cannot read the map " + path + ": " + reason;
    return false;
  }
  *map = CoverageMap();
  map->path = path;
  if (MapParser(path, map, error).Parse(reader)) return true;
  if (!namedBy.empty()) *error += " (the map named by " + namedBy + ")";
  return false;
}

}  // namespace vrcov
