// libFuzzer target: the whole pipeline of one file driven from bytes.
//
// The first byte chooses the language (its value mod 3, unless the variable
// VRINST_FUZZ_LANGUAGE fixes it: c, c++ or java), whether the run has ignore
// rules (bit 2) and aliases (bit 3), and whether the probes that take source
// text fail (bit 4); the rest is the source text.  Each input first goes
// through the scanner alone, whose token texts must give back the input
// (carriage returns aside) plus the one newline added at its end, and
// through the condition splitter, whole and line by line, whose conditions
// must lie in order inside the text with a structure that names each once;
// then through the scanner, token reader, engine and side-table hooks with the
// Tcl probe layer running the marker probe file, and the copy must give back
// the input (the round-trip check of round_trip.h) unless aliases or failing
// probes change it by design, the input does not read as a program, or an
// ignore rule passes a bracket through without its partner or the end of a
// statement it stands in.
//
// The Tcl interpreter is made once per process, with the side files: making
// one per input costs more than the rest of a small input's run.  The marker
// procedures keep no state, so inputs do not see each other.  Every other
// piece is made per input.
//
// VRINST_FUZZ_PROBES names another marker probe file than the source tree's.
// When VRINST_FUZZ_MISMATCHES names a directory, an input that fails the
// round-trip check is saved there (up to 2000 in the directory) instead of ending the run.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <dirent.h>
#include <unistd.h>

#include "alias/alias_table.h"
#include "base/diagnostics.h"
#include "base/file_state.h"
#include "base/output_sink.h"
#include "driver/file_pipeline.h"
#include "ignore/ignore_code.h"
#include "lexer/condition_split.h"
#include "lexer/input_source.h"
#include "lexer/scanner.h"
#include "lexer/token_codes.h"
#include "probes/tcl_probes.h"
#include "tests/fuzz/round_trip.h"

#ifndef VRINST_MARKER_PROBES
#error "VRINST_MARKER_PROBES must name tests/fuzz/marker_probes.tcl"
#endif

namespace vrinst {
namespace {

std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

struct Process {
  std::unique_ptr<CIgnoreCode> ignore;
  std::unique_ptr<CTableOfCorrespondence> aliases;
  ProbeVariables variables;
  std::unique_ptr<TclProbes> probes;
  int fixedLanguage = -1;
  std::string mismatchDir;
  int mismatches = 0;
};

Process* MakeProcess() {
  auto* process = new Process;
  std::FILE* devNull = std::fopen("/dev/null", "w");
  Diagnostics quiet(devNull);
  char dir[] = "/tmp/vrinst-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  std::string ign = std::string(dir) + "/f.ign";
  std::string al = std::string(dir) + "/f.al";
  std::FILE* f = std::fopen(ign.c_str(), "w");
  std::fputs("TRACE --> ;\nASM { --> }\nLINE --> $\nDECL (x) -->\n", f);
  std::fclose(f);
  f = std::fopen(al.c_str(), "w");
  std::fputs(
      "IF_OK($$) | if\nLOOP($$) | while\nFOR_ALL($$) | for\nBEGIN | {\nEND | }\nNOTHING() | ;\n"
      "FUNC(t, $$, a) | function{\nHEAD($$) | function\nSEL($$) | switch\nSELB($$) | switch{\n"
      "WHEN($$) | case:\nON($$) | case\nOTHER | default:\nELSE_CASE | default\n"
      "ON_ERROR($$) | catch\nRESCUE($$, e) | catch{\n",
      f);
  std::fclose(f);
  process->ignore = GetIgnoreCode(ign, quiet);
  process->aliases = GetAliasTable(al);
  std::remove(ign.c_str());
  std::remove(al.c_str());
  rmdir(dir);
  std::fclose(devNull);

  const char* probeFile = std::getenv("VRINST_FUZZ_PROBES");
  process->probes =
      TclProbes::Create("engine_fuzzer", probeFile ? probeFile : VRINST_MARKER_PROBES, process->variables);
  if (!process->probes) std::abort();
  if (const char* language = std::getenv("VRINST_FUZZ_LANGUAGE")) {
    if (std::strcmp(language, "c") == 0) process->fixedLanguage = LANGUAGE_C;
    if (std::strcmp(language, "c++") == 0) process->fixedLanguage = LANGUAGE_CPP;
    if (std::strcmp(language, "java") == 0) process->fixedLanguage = LANGUAGE_JAVA;
    if (process->fixedLanguage < 0) std::abort();
  }
  if (const char* dirName = std::getenv("VRINST_FUZZ_MISMATCHES")) {
    process->mismatchDir = dirName;
    // The limit holds for all the processes of a forking run together.
    if (DIR* d = opendir(dirName)) {
      while (dirent* entry = readdir(d)) process->mismatches += entry->d_name[0] != '.';
      closedir(d);
    }
  }
  return process;
}

/// Whether `source` holds a ';' followed by blanks and a ';' or ')'.
bool HasBlankCondition(const std::string& source) {
  for (std::size_t i = source.find(';'); i != std::string::npos; i = source.find(';', i + 1)) {
    std::size_t j = source.find_first_not_of(" \t\r\n\v\f", i + 1);
    if (j != i + 1 && j != std::string::npos && (source[j] == ';' || source[j] == ')')) return true;
  }
  return false;
}

// Whether `structure` is E := K | !E | (E&&E) | (E||E) over the numbers
// from `next` on, each once, from the left.
bool WellFormedStructure(std::string_view structure, std::size_t& at, int& next) {
  if (at >= structure.size()) return false;
  if (structure[at] == '!') return WellFormedStructure(structure, ++at, next);
  if (structure[at] == '(') {
    if (!WellFormedStructure(structure, ++at, next)) return false;
    if (structure.substr(at, 2) != "&&" && structure.substr(at, 2) != "||") return false;
    at += 2;
    if (!WellFormedStructure(structure, at, next) || structure.substr(at, 1) != ")") return false;
    ++at;
    return true;
  }
  std::string number = std::to_string(next++);
  if (structure.substr(at, number.size()) != number) return false;
  at += number.size();
  return at == structure.size() || structure[at] < '0' || structure[at] > '9';
}

// The condition splitter on `text`: its conditions lie in order inside the
// text, none empty, and the structure names each of them once.
void CheckConditionSplit(ConditionSplitter& splitter, int language, std::string_view text) {
  DecisionConditions decision = splitter.Split(language, text);
  std::size_t glue = 0;
  for (const auto& [begin, end] : decision.conditions) {
    if (begin < glue || end < begin || end > text.size()) std::abort();
    if (decision.conditions.size() > 1 && begin == end) std::abort();
    glue = end;
  }
  std::size_t at = 0;
  int next = 1;
  if (!WellFormedStructure(decision.structure, at, next) || at != decision.structure.size() ||
      next != static_cast<int>(decision.conditions.size()) + 1) {
    std::abort();
  }
}

/// The end of the comment or literal that starts at `i` in `s`, or `i`
/// when none starts there.
std::size_t PastCommentOrLiteral(const std::string& s, std::size_t i) {
  if (s.compare(i, 2, "//") == 0) {
    std::size_t end = s.find('\n', i);
    return end == std::string::npos ? s.size() : end;
  }
  if (s.compare(i, 2, "/*") == 0) {
    std::size_t end = s.find("*/", i + 2);
    return end == std::string::npos ? s.size() : end + 2;
  }
  if (s[i] == '"' || s[i] == '\'') {
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != s[i] && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
    return std::min(j + 1, s.size());
  }
  return i;
}

bool IsNameByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

/// Whether the text that one of the process's ignore rules passes through
/// holds a bracket without its partner (case 5:LINE x; }), or a ';' where
/// the rule's word begins no statement (return TRACE(x);): the engine never
/// sees that bracket or statement end, the round-trip check does, and the
/// two follow different blocks from there.
bool IgnoredTextSplitsStatements(const std::string& s) {
  char before = ';';  // the last character of code before the word
  for (std::size_t i = 0; i < s.size();) {
    std::size_t past = PastCommentOrLiteral(s, i);
    if (past != i) {
      i = past;
      continue;
    }
    if (!IsNameByte(s[i])) {
      if (!std::isspace(static_cast<unsigned char>(s[i]))) before = s[i];
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && IsNameByte(s[j])) ++j;
    std::string word = s.substr(i, j - i);
    bool statementStart = before == ';' || before == '{' || before == '}';
    before = 'a';
    i = j;
    // Where the rule's text ends (the rules of MakeProcess).
    char end = 0;
    if (word == "LINE") end = '\n';
    if (word == "TRACE") end = ';';
    if (word == "ASM") {
      std::size_t k = s.find_first_not_of(" \t\r\n", j);
      if (k != std::string::npos && s[k] == '{') end = '}';
    }
    if (end == 0) continue;
    int round = 0, curly = 0, square = 0;
    bool split = false;
    bool semicolon = end == ';';
    for (; j < s.size() && s[j] != end; ++j) {
      std::size_t skip = PastCommentOrLiteral(s, j);
      if (skip != j) {
        j = skip - 1;
        continue;
      }
      round += (s[j] == '(') - (s[j] == ')');
      curly += (s[j] == '{') - (s[j] == '}');
      square += (s[j] == '[') - (s[j] == ']');
      semicolon = semicolon || s[j] == ';';
      split = split || round < 0 || curly < 0 || square < 0;
    }
    if (end == '}') --curly;  // the rule's own braces
    if (split || round != 0 || curly != 0 || square != 0 || (semicolon && !statementStart)) return true;
    i = j;
    before = end == '\n' ? ';' : end;
  }
  return false;
}

void ReportMismatch(Process& process, const uint8_t* data, size_t size, const std::string& problem) {
  if (process.mismatchDir.empty()) {
    std::fprintf(stderr, "round-trip check failed: %s\n", problem.c_str());
    std::abort();
  }
  if (process.mismatches >= 2000) return;
  std::string name = process.mismatchDir + "/mismatch-" + std::to_string(getpid()) + "-" +
                     std::to_string(process.mismatches++);
  if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace
}  // namespace vrinst

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrinst;
  if (size == 0) return 0;
  static Process* process = MakeProcess();

  int language = process->fixedLanguage >= 0 ? process->fixedLanguage : data[0] % 3;
  bool withIgnore = (data[0] & 4) != 0;
  bool withAliases = (data[0] & 8) != 0;
  bool failing = (data[0] & 16) != 0;
  std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);

  {
    Scanner scanner(language);
    StringInput input(source);
    scanner.SetInput(&input);
    std::string joined;
    for (int code = scanner.ScanToken(); code != 0; code = scanner.ScanToken()) joined += scanner.Text();
    if (WithoutCarriageReturns(joined) != WithoutCarriageReturns(source) + "\n") std::abort();
  }
  {
    // The input and each of its lines as the text of a decision.
    static ConditionSplitter splitter;
    CheckConditionSplit(splitter, language, source);
    std::string_view rest = source;
    while (!rest.empty()) {
      std::size_t newline = rest.find('\n');
      std::string_view line = rest.substr(0, newline);
      CheckConditionSplit(splitter, language, line);
      rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    }
  }

  char* messages = nullptr;
  size_t messagesSize = 0;
  std::FILE* messageStream = open_memstream(&messages, &messagesSize);
  Diagnostics diagnostics(messageStream);
  Scanner scanner(language);
  StringOutput output;
  TclProbes& probes = *process->probes;
  process->variables.origFile = failing ? "fail" : "fuzz.c";
  process->variables.language = language;
  FileState fileState;
  fileState.inputPath = "fuzz.c";
  fileState.emitFileBeginning = [&] {
    output.Write("\n");
    output.Write(ProbeText(probes.FileBeginning()));
    output.Write("\n");
    fileState.fileBeginningDone = true;
  };
  SideTables tables;
  if (withIgnore) tables.ignoreCode = process->ignore.get();
  if (withAliases) tables.aliasTable = process->aliases.get();
  probes.FileBeforeOpen();
  // An input that ends inside a look-ahead loses the text read ahead.
  bool completed = true;
  {
    FilePipeline pipeline(scanner, output, probes, diagnostics, fileState, tables);
    StringInput input(source);
    completed = pipeline.Instrument(input);
    if (!completed) output.Write("**** Intrumentation error ****\n");
  }
  output.Write(ProbeText(probes.FileEnd()));
  output.Write("\n");
  probes.FileAfterClose();
  std::fclose(messageStream);
  // A switch with a single statement for its body is moved to a line of its
  // own (warning 1025): that line break is added without a probe text.
  bool movedSwitch = std::strstr(messages, "WARNING[1025]") != nullptr;
  std::free(messages);

  // Only a program's copy must give its text back: the engine reads the
  // form of statements, and random bytes have none.
  if (completed && !withAliases && !failing && roundtrip::Checkable(source) &&
      roundtrip::ReadsAsProgram(source, language == LANGUAGE_JAVA)) {
    std::optional<std::string> problem = roundtrip::Mismatch(source, output.text(), language == LANGUAGE_JAVA);
    // Copies that cannot give their source back by design: a probe word Tcl
    // cannot parse (a class named "\") gives <TCL_ERROR>; a for loop's
    // condition of blanks alone gives way to "1 == 1" (the probe never sees
    // the blanks); an #if left open at the end keeps the switches its clause
    // closed open.
    if (problem && !movedSwitch && output.text().find("<TCL_ERROR>") == std::string::npos &&
        !HasBlankCondition(source) && !roundtrip::EndsInsideConditional(source, language == LANGUAGE_JAVA) &&
        !(withIgnore && IgnoredTextSplitsStatements(source))) {
      ReportMismatch(*process, data, size, *problem);
    }
  }
  return 0;
}
