#include "probes/tcl_probes.h"

#include <stdio_ext.h>
#include <tcl.h>

#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/output_sink.h"
#include "base/replace_file.h"
#include "lexer/condition_split.h"
#include "lexer/token_codes.h"

namespace vrinst {

namespace {

// Indexed by TclProbes::ProbeId: the procedure's name and the exact text that
// begins its command (some forms end in a blank, some do not).
struct ProbeForm {
  const char* name;
  const char* commandStart;
};
constexpr ProbeForm kForms[] = {
    {"FileBeginning", "FileBeginning "},
    {"FileEnd", "FileEnd "},
    {"Condition", "Condition "},
    {"FunctionBeginning", "FunctionBeginning "},
    {"DecisionPath", "DecisionPath "},
    {"FunctionReturn", "FunctionReturn "},
    {"FunctionEnd", "FunctionEnd"},
    {"FileBeforeOpen", "FileBeforeOpen"},
    {"FileAfterClose", "FileAfterClose "},
    {"ClassBeginning", "ClassBeginning "},
    {"ClassEnd", "ClassEnd"},
    {"Exception", "Exception "},
    {"SwitchBeginning", "SwitchBeginning "},
    {"AddStaPseudocode", "AddStaPseudocode "},
    {"AddStaDDP", "AddStaDDP "},
    {"JavaFor15Ddp", "JavaFor15Ddp "},
    {"FunctionLines", "FunctionLines "},
    {"PreprocessorClause", "PreprocessorClause "},
    {"SwitchNotCounted", "SwitchNotCounted "},
};
// Every procedure but the last four, JavaFor15Ddp, FunctionLines,
// PreprocessorClause and SwitchNotCounted, must be defined by the Tcl file.
constexpr int kRequiredCount = static_cast<int>(std::size(kForms)) - 4;

void PrintError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// Procedures may print with puts; Tcl's stdout channel and C's stdout buffer
// separately, so whatever either holds is flushed at the hand-over to keep the
// order.
void FlushSystemOutput() {
  if (__fpending(stdout) != 0) std::fflush(stdout);
}
void FlushTclOutput() {
  Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT);
  if (out && Tcl_OutputBuffered(out) > 0) Tcl_Flush(out);
}

// The pseudocode as one double-quoted word: a backslash before each character
// that Tcl would substitute, so that the procedure receives the text itself.
std::string DoubleQuoted(const std::string& text) {
  std::string word = "\"";
  word.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\\' || c == '$' || c == '[' || c == '"') word += '\\';
    word += c;
  }
  word += '"';
  return word;
}

// A word of the system's own (a kind or a label) stands for itself.
bool IsPlainName(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// What a text holds that matters inside braces: kHasBrace for "{" or "}",
// kHasEscape for a backslash.
constexpr unsigned kHasBrace = 1;
constexpr unsigned kHasEscape = 2;
unsigned BraceContent(const std::string& text) {
  unsigned found = 0;
  for (char c : text) {
    if (c == '{' || c == '}') {
      found |= kHasBrace;
    } else if (c == '\\') {
      found |= kHasEscape;
    }
  }
  return found;
}

void SetText(Tcl_Obj* object, std::string_view text) {
  Tcl_SetStringObj(object, text.data(), TclLength(text, "an argument of a probe"));
}

// The result of a procedure body that returns a constant and does nothing
// else: an empty body, "return", or "return" with one word that no
// substitution touches.
std::optional<std::string> ConstantResult(std::string_view body) {
  constexpr std::string_view kBlank = " \t\r\n";
  std::size_t first = body.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return std::string();
  body = body.substr(first, body.find_last_not_of(kBlank) - first + 1);
  if (body == "return") return std::string();
  if (!body.starts_with("return ") && !body.starts_with("return\t")) return std::nullopt;
  std::string_view word = body.substr(6);
  word = word.substr(word.find_first_not_of(" \t"));
  if (word.size() >= 2 && word.front() == '{' && word.back() == '}') {
    std::string_view inner = word.substr(1, word.size() - 2);
    if (inner.find_first_of("{}\\") != std::string_view::npos) return std::nullopt;
    return std::string(inner);
  }
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
    std::string_view inner = word.substr(1, word.size() - 2);
    if (inner.find_first_of("\"\\$[") != std::string_view::npos) return std::nullopt;
    return std::string(inner);
  }
  if (word.find_first_of(" \t\r\n;$[]{}\\\"") != std::string_view::npos) return std::nullopt;
  return std::string(word);
}

// The top-level "proc <name> <args> {body}" commands of `script`, in order,
// each with the line on which its body begins.
std::vector<TclProbes::ProcedureDefinition> ProcedureDefinitions(const std::string& script) {
  std::vector<TclProbes::ProcedureDefinition> definitions;
  const char* start = script.data();
  const char* end = start + script.size();
  const char* p = start;
  const char* counted = start;
  int line = 1;
  while (p < end) {
    Tcl_Parse parse;
    if (Tcl_ParseCommand(nullptr, p, static_cast<int>(end - p), 0, &parse) != TCL_OK) break;
    if (parse.numWords == 4) {
      std::string_view words[4];
      const char* bodyStart = nullptr;
      bool simple = true;
      for (int w = 0, i = 0; w < 4; ++w) {
        const Tcl_Token& token = parse.tokenPtr[i];
        if (token.type != TCL_TOKEN_SIMPLE_WORD) simple = false;
        const Tcl_Token& text = parse.tokenPtr[i + 1];
        words[w] = std::string_view(text.start, text.size);
        if (w == 3) bodyStart = token.start;
        i += token.numComponents + 1;
      }
      if (simple && words[0] == "proc" && *bodyStart == '{') {
        for (; counted < bodyStart; ++counted) line += *counted == '\n';
        std::string_view name = words[1];
        if (name.starts_with("::")) name.remove_prefix(2);
        definitions.push_back({std::string(name), std::string(words[3]), line});
      }
    }
    p = parse.commandStart + parse.commandSize;
    Tcl_FreeParse(&parse);
  }
  return definitions;
}

// vrinst::replace_file from to: puts the finished file `from` in the place of
// `to`, as `file rename -force` would for a file, without the file system's
// writing the data out first (a probe file that writes a file of its own
// beside each copy would otherwise wait for the disk at every file).
int ReplaceFileCommand(void*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "from to");
    return TCL_ERROR;
  }
  std::string paths[2];
  for (int i = 0; i < 2; ++i) {
    Tcl_DString native;
    Tcl_UtfToExternalDString(nullptr, Tcl_GetString(objv[i + 1]), -1, &native);
    paths[i].assign(Tcl_DStringValue(&native), static_cast<std::size_t>(Tcl_DStringLength(&native)));
    Tcl_DStringFree(&native);
  }
  if (ReplaceFile(paths[0], paths[1])) return TCL_OK;
  Tcl_Obj* message = Tcl_ObjPrintf("error renaming \"%s\" to \"%s\": %s", Tcl_GetString(objv[1]),
                                   Tcl_GetString(objv[2]), Tcl_PosixError(interp));
  Tcl_SetObjResult(interp, message);
  return TCL_ERROR;
}

// vrinst::conditions language text: the conditions of the decision `text`
// as the list {pieces structure} (docs/instrumentation-file.md).  The text
// is an argument, never a script: nothing in it is substituted.  It runs
// for every condition of every file: a text of one condition (most are)
// comes back as the very object given, between two shared empty pieces.
struct ConditionsCommandData {
  ConditionSplitter splitter;
  Tcl_Obj* empty;
  Tcl_Obj* one;
  ConditionsCommandData() : empty(Tcl_NewObj()), one(Tcl_NewStringObj("1", 1)) {
    Tcl_IncrRefCount(empty);
    Tcl_IncrRefCount(one);
  }
  ~ConditionsCommandData() {
    Tcl_DecrRefCount(empty);
    Tcl_DecrRefCount(one);
  }
};

int ConditionsCommand(void* clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "language text");
    return TCL_ERROR;
  }
  std::string_view name = Tcl_GetString(objv[1]);
  int language = name == "C" ? LANGUAGE_C : name == "C++" ? LANGUAGE_CPP : name == "Java" ? LANGUAGE_JAVA : -1;
  if (language < 0) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("unknown language \"%s\": must be C, C++ or Java", name.data()));
    Tcl_SetErrorCode(interp, "VRINST", "LANGUAGE", name.data(), nullptr);
    return TCL_ERROR;
  }
  ConditionsCommandData& data = *static_cast<ConditionsCommandData*>(clientData);
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(objv[2], &length);
  std::string_view text(bytes, static_cast<std::size_t>(length));
  DecisionConditions decision = data.splitter.Split(language, text);
  if (decision.conditions.size() == 1) {
    Tcl_Obj* pieces[3] = {data.empty, objv[2], data.empty};
    Tcl_Obj* result[2] = {Tcl_NewListObj(3, pieces), data.one};
    Tcl_SetObjResult(interp, Tcl_NewListObj(2, result));
    return TCL_OK;
  }
  std::vector<Tcl_Obj*> pieces;
  pieces.reserve(2 * decision.conditions.size() + 1);
  auto append = [&](std::size_t from, std::size_t to) {
    pieces.push_back(from == to ? data.empty : Tcl_NewStringObj(bytes + from, static_cast<int>(to - from)));
  };
  std::size_t glue = 0;
  for (const auto& [begin, end] : decision.conditions) {
    append(glue, begin);
    append(begin, end);
    glue = end;
  }
  append(glue, text.size());
  Tcl_Obj* result[2] = {Tcl_NewListObj(static_cast<int>(pieces.size()), pieces.data()),
                        Tcl_NewStringObj(decision.structure.data(), static_cast<int>(decision.structure.size()))};
  Tcl_SetObjResult(interp, Tcl_NewListObj(2, result));
  return TCL_OK;
}

void DeleteConditionsCommandData(void* clientData) { delete static_cast<ConditionsCommandData*>(clientData); }

}  // namespace

std::string QuoteWord(const std::string& text) {
  std::string word = "{";
  word.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '{' || c == '}') word += '\\';
    word += c;
  }
  word += '}';
  return word;
}

std::optional<std::string> BracedWordValue(std::string_view content) {
  std::string value;
  value.reserve(content.size());
  int level = 1;
  std::size_t i = 0;
  while (i < content.size()) {
    char c = content[i];
    if (c == '{') {
      ++level;
    } else if (c == '}') {
      if (--level == 0) return std::nullopt;  // the word would end early
    } else if (c == '\\') {
      if (i + 1 == content.size()) return std::nullopt;  // escapes the closing brace
      // A backslash stays, with the character it protects.  So does a
      // backslash-newline, which Tcl's parser would turn into one blank: a
      // source line continued inside a condition or a name reaches the
      // procedure as it was read, and a procedure that writes the text back
      // keeps the copy's lines, and the literal or name the line break cuts.
      value += c;
      ++i;
      c = content[i];
    }
    value += c;
    ++i;
  }
  if (level != 1) return std::nullopt;  // the closing brace would close an inner one
  return value;
}

void SplitQualifiedName(const std::string& name, const std::string& qualifier, std::string& nameOut,
                        std::string& qualifierOut) {
  // A function named by its macro call, TEST(ns::Suite, Name), is
  // qualified only before the call's parentheses.
  std::size_t colon = name.rfind(':', name.find('('));
  if (!qualifier.empty() || colon == std::string::npos) {
    nameOut = name;
    qualifierOut = qualifier;
    return;
  }
  nameOut = name.substr(colon + 1);
  // The qualifier ends before the "::": drop the last ':' and the one before it.
  qualifierOut = colon >= 1 ? name.substr(0, colon - 1) : std::string();
}

int TclLength(std::string_view text, std::string_view what) {
  // Tcl's own limit for a value, less a byte for its terminating NUL.
  if (text.size() >= static_cast<std::size_t>(INT_MAX)) {
    throw ProbeLimitError(std::string(what) + " holds " + std::to_string(text.size()) +
                          " bytes, more than a Tcl value can (2147483646)");
  }
  return static_cast<int>(text.size());
}

namespace {

// The variables of the interpreter whose probes run: the report of a Tcl
// panic names their file.
const ProbeVariables* runningVariables = nullptr;

// Tcl gives up (a value grown beyond its limit, memory it cannot get) by a
// panic, after which the interpreter cannot go on: the file is reported, the
// temporary files of unfinished copies are removed, and the run ends with
// status 1.  The format is Tcl's own.
[[noreturn]] void EndOnTclPanic(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  int length = std::vsnprintf(nullptr, 0, format, arguments);
  std::string reason = format;
  if (length >= 0) {
    try {
      reason.assign(static_cast<std::size_t>(length) + 1, '\0');
      std::vsnprintf(reason.data(), reason.size(), format, again);
      reason.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
      reason = format;
    }
  }
  va_end(again);
  va_end(arguments);
  std::fflush(stdout);
  const std::string file = runningVariables ? runningVariables->origFile : std::string();
  Diagnostics(stdout).ReportMessage(SEVERITY_ERROR, 1058, file, NO_LINE,
                                    "The Tcl interpreter gave up: " + reason +
                                        "!\t\t\t---->No copy is written; the run ends here!");
  std::fflush(stdout);
  RemovePendingFiles();
  _exit(1);
}

}  // namespace

std::string NameForTcl(std::string_view bytes) {
  std::string name;
  name.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80 && b != 0) {
      name += c;
    } else {
      name += static_cast<char>(0xC0 | (b >> 6));
      name += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return name;
}

namespace {

// Names are bytes to the interpreters (NameForTcl); what they print keeps
// the locale's encoding.
void UseBytesForNames() {
  Tcl_DString locale;
  Tcl_GetEncodingNameFromEnvironment(&locale);
  std::string localeEncoding(Tcl_DStringValue(&locale), static_cast<std::size_t>(Tcl_DStringLength(&locale)));
  Tcl_DStringFree(&locale);
  Tcl_SetSystemEncoding(nullptr, "iso8859-1");
  for (int type : {TCL_STDIN, TCL_STDOUT, TCL_STDERR}) {
    if (Tcl_Channel channel = Tcl_GetStdChannel(type)) {
      Tcl_SetChannelOption(nullptr, channel, "-encoding", localeEncoding.c_str());
    }
  }
}

}  // namespace

std::unique_ptr<TclProbes> TclProbes::Create(const char* programPath, const std::string& tclFile,
                                             ProbeVariables& variables) {
  // The library's own start-up (encodings, the executable's path) is done once per process.
  static const bool libraryReady =
      (Tcl_SetPanicProc(EndOnTclPanic), Tcl_FindExecutable(programPath), UseBytesForNames(), true);
  runningVariables = &variables;
  (void)libraryReady;
  Tcl_Interp* interp = Tcl_CreateInterp();
  std::unique_ptr<TclProbes> probes(new TclProbes(interp, tclFile, variables));
  probes->AwaitLibrary();
  probes->WatchPseudocodePrefixes();
  Tcl_CreateObjCommand(interp, "::vrinst::replace_file", ReplaceFileCommand, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::vrinst::conditions", ConditionsCommand, new ConditionsCommandData,
                       DeleteConditionsCommandData);

  if (!probes->tclFile_.empty()) {
    FlushSystemOutput();
    int status = Tcl_EvalFile(interp, NameForTcl(probes->tclFile_).c_str());
    FlushTclOutput();
    if (status != TCL_OK) {
      probes->ReportTclError(probes->tclFile_, Tcl_GetErrorLine(interp));
      return nullptr;
    }
  }
  for (int id = 0; id < kRequiredCount; ++id) {
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(interp, kForms[id].name, &info)) {
      PrintError(std::string("No TCL command \"") + kForms[id].name + "\" available for instrumentation\n");
      return nullptr;
    }
  }

  probes->RefreshLinkedCells();
  Tcl_LinkVar(interp, "InstrDate", reinterpret_cast<char*>(&probes->instrDateCell_),
              TCL_LINK_STRING | TCL_LINK_READ_ONLY);
  Tcl_LinkVar(interp, "InstrFile", reinterpret_cast<char*>(&probes->instrFileCell_),
              TCL_LINK_STRING | TCL_LINK_READ_ONLY);
  Tcl_LinkVar(interp, "OrigFile", reinterpret_cast<char*>(&probes->origFileCell_),
              TCL_LINK_STRING | TCL_LINK_READ_ONLY);
  Tcl_LinkVar(interp, "Language", reinterpret_cast<char*>(&probes->languageCell_),
              TCL_LINK_INT | TCL_LINK_READ_ONLY);
  // The head's line of the function whose FunctionBeginning is called (0
  // before the first).
  Tcl_LinkVar(interp, "FunctionHeadLine", reinterpret_cast<char*>(&probes->headLineCell_),
              TCL_LINK_INT | TCL_LINK_READ_ONLY);
  probes->linked_ = true;
  return probes;
}

// The Tcl library (init.tcl: auto-loading, clock, package, auto_path, ...) is
// a convenience for probe files, and sourcing it costs more than the rest of
// an interpreter's start-up.  It is loaded the first time a probe file needs
// it: at a command that is not defined (clock format, parray, ...), a package
// to look for, or a read of auto_path or tcl_library.  An interpreter without
// it still runs plain procedures.
namespace {
constexpr const char* kLibraryVariables[] = {"auto_path", "tcl_library"};
constexpr const char* kPackageUnknown = "::tcl::vrinst::PackageUnknown";
constexpr const char* kLibraryUnknown = "::tcl::vrinst::LibraryUnknown";
constexpr const char* kLibraryClockCommands[] = {"::tcl::clock::format", "::tcl::clock::scan", "::tcl::clock::add"};
}  // namespace

void TclProbes::AwaitLibrary() {
  Tcl_CreateObjCommand(interp_, "::unknown", LibraryUnknown, this, nullptr);
  // The clock ensemble reaches these through the library; an unknown
  // command met inside an ensemble is not a place to load it from.
  for (const char* name : kLibraryClockCommands) Tcl_CreateObjCommand(interp_, name, LibraryClock, this, nullptr);
  Tcl_CreateObjCommand(interp_, kPackageUnknown, LibraryPackageUnknown, this, nullptr);
  Query(std::string("package unknown ") + kPackageUnknown);
  for (const char* name : kLibraryVariables) {
    Tcl_TraceVar2(interp_, name, nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_READS, LibraryVariableRead, this);
  }
}

void TclProbes::LoadLibrary() {
  if (libraryLoaded_) return;
  libraryLoaded_ = true;
  Tcl_InterpState state = Tcl_SaveInterpState(interp_, TCL_OK);
  for (const char* name : kLibraryVariables) {
    Tcl_UntraceVar2(interp_, name, nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_READS, LibraryVariableRead, this);
  }
  // What the probe file set up itself stays: its unknown and its package
  // handler, which the library would replace.
  Tcl_CmdInfo info;
  bool ownUnknown = Tcl_GetCommandInfo(interp_, "::unknown", &info) && info.objProc != LibraryUnknown;
  if (ownUnknown) {
    Query("rename ::unknown ::tcl::vrinst::Unknown");
  } else {
    Tcl_DeleteCommand(interp_, "::unknown");
  }
  for (const char* name : kLibraryClockCommands) {
    if (Tcl_GetCommandInfo(interp_, name, &info) && info.objProc == LibraryClock) Tcl_DeleteCommand(interp_, name);
  }
  std::optional<std::string> packageUnknown = Query("package unknown");
  Tcl_DeleteCommand(interp_, kPackageUnknown);
  Query("package unknown {}");

  // The library is sourced at the top level, whatever evaluation needs it.
  Tcl_CreateObjCommand(
      interp_, "::tcl::vrinst::Init",
      [](void*, Tcl_Interp* interp, int, Tcl_Obj* const*) { return Tcl_Init(interp); }, nullptr, nullptr);
  Query("uplevel #0 ::tcl::vrinst::Init");
  Tcl_DeleteCommand(interp_, "::tcl::vrinst::Init");

  if (ownUnknown) {
    // The library's unknown stays within reach of a probe file that kept the
    // one it found under another name (rename unknown _unknown).
    Query(std::string("rename ::unknown ") + kLibraryUnknown);
    Query("rename ::tcl::vrinst::Unknown ::unknown");
  } else {
    Query("namespace delete ::tcl::vrinst");
  }
  if (packageUnknown && *packageUnknown != kPackageUnknown) {
    Tcl_Obj* words[] = {Tcl_NewStringObj("package", -1), Tcl_NewStringObj("unknown", -1),
                        Tcl_NewStringObj(packageUnknown->data(), static_cast<int>(packageUnknown->size()))};
    for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
    Tcl_EvalObjv(interp_, 3, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
  }
  Tcl_RestoreInterpState(interp_, state);
}

int TclProbes::LibraryUnknown(void* clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static_cast<TclProbes*>(clientData)->LoadLibrary();
  // The library's unknown (or none) takes the call over: the one set aside
  // for a probe file's own, or the one at ::unknown, never this command.
  Tcl_CmdInfo info;
  for (const char* target : {kLibraryUnknown, "::unknown"}) {
    if (!Tcl_GetCommandInfo(interp, target, &info) || info.objProc == LibraryUnknown) continue;
    std::vector<Tcl_Obj*> words(objv, objv + objc);
    words[0] = Tcl_NewStringObj(target, -1);
    Tcl_IncrRefCount(words[0]);
    int status = Tcl_EvalObjv(interp, objc, words.data(), TCL_EVAL_NOERR);
    Tcl_DecrRefCount(words[0]);
    return status;
  }
  const char* name = objc > 1 ? Tcl_GetString(objv[1]) : "";
  Tcl_SetObjResult(interp, Tcl_ObjPrintf("invalid command name \"%s\"", name));
  Tcl_SetErrorCode(interp, "TCL", "LOOKUP", "COMMAND", name, static_cast<char*>(nullptr));
  return TCL_ERROR;
}

int TclProbes::LibraryClock(void* clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static_cast<TclProbes*>(clientData)->LoadLibrary();
  // The library's command of that name takes the call over.
  const char* name = Tcl_GetString(objv[0]);
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, name, &info)) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("invalid command name \"%s\"", name));
    Tcl_SetErrorCode(interp, "TCL", "LOOKUP", "COMMAND", name, static_cast<char*>(nullptr));
    return TCL_ERROR;
  }
  std::vector<Tcl_Obj*> words(objv, objv + objc);
  words[0] = Tcl_NewStringObj(name, -1);
  Tcl_IncrRefCount(words[0]);
  int status = Tcl_EvalObjv(interp, objc, words.data(), TCL_EVAL_NOERR);
  Tcl_DecrRefCount(words[0]);
  return status;
}

int TclProbes::LibraryPackageUnknown(void* clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  TclProbes& probes = *static_cast<TclProbes*>(clientData);
  probes.LoadLibrary();
  // The library's package handler, called as "package require" calls it.
  std::optional<std::string> handler = probes.Query("package unknown");
  if (!handler || handler->empty()) return TCL_OK;
  Tcl_Obj* command = Tcl_NewStringObj(handler->data(), static_cast<int>(handler->size()));
  Tcl_IncrRefCount(command);
  int status = Tcl_ListObjReplace(interp, command, INT_MAX, 0, objc - 1, objv + 1);
  if (status == TCL_OK) status = Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL);
  Tcl_DecrRefCount(command);
  return status;
}

char* TclProbes::LibraryVariableRead(void* clientData, Tcl_Interp*, const char*, const char*, int) {
  static_cast<TclProbes*>(clientData)->LoadLibrary();
  return nullptr;
}

TclProbes::TclProbes(Tcl_Interp* interp, std::string tclFile, ProbeVariables& variables)
    : interp_(interp), tclFile_(std::move(tclFile)), variables_(variables) {
  static_assert(std::size(kForms) == kProbeCount);
  for (int id = 0; id < kProbeCount; ++id) {
    Procedure& procedure = procedures_[id];
    procedure.owner = this;
    procedure.nameObject = Tcl_NewStringObj(kForms[id].name, -1);
    Tcl_IncrRefCount(procedure.nameObject);
  }
  // A constant body's "return" must stay Tcl's own.
  Tcl_CmdInfo info;
  if (Tcl_GetCommandInfo(interp_, "::return", &info)) {
    builtinReturn_ = reinterpret_cast<void*>(info.objProc);
    Tcl_TraceCommand(interp_, "::return", TCL_TRACE_RENAME | TCL_TRACE_DELETE, ReturnChanged, this);
  }
}

TclProbes::~TclProbes() {
  if (linked_) {
    Tcl_UnlinkVar(interp_, "InstrDate");
    Tcl_UnlinkVar(interp_, "InstrFile");
    Tcl_UnlinkVar(interp_, "OrigFile");
    Tcl_UnlinkVar(interp_, "Language");
    Tcl_UnlinkVar(interp_, "FunctionHeadLine");
  }
  // Deleting the commands fires the traces, which still find this object.
  Tcl_DeleteInterp(interp_);
  for (Procedure& procedure : procedures_) {
    Forget(procedure);
    Tcl_DecrRefCount(procedure.nameObject);
    for (Tcl_Obj* argument : procedure.arguments) {
      if (argument) Tcl_DecrRefCount(argument);
    }
  }
}

void TclProbes::RefreshLinkedCells() {
  // Tcl only reads through read-only links, so the cells may point into the
  // driver's strings; they are refreshed before every evaluation because the
  // strings may have been reassigned (and reallocated) since.
  instrDateCell_ = const_cast<char*>(variables_.instrDate.c_str());
  if (variables_.instrFile != instrFileSeen_ || instrFileName_.empty()) {
    instrFileSeen_ = variables_.instrFile;
    instrFileName_ = NameForTcl(instrFileSeen_);
  }
  if (variables_.origFile != origFileSeen_ || origFileName_.empty()) {
    origFileSeen_ = variables_.origFile;
    origFileName_ = NameForTcl(origFileSeen_);
  }
  instrFileCell_ = instrFileName_.data();
  origFileCell_ = origFileName_.data();
  languageCell_ = variables_.language;
}

std::string TclProbes::CommandText(ProbeId id, std::initializer_list<Word> words) {
  std::string text = kForms[id].commandStart;
  bool first = true;
  for (const Word& word : words) {
    if (!first) text += ' ';
    first = false;
    switch (word.kind) {
      case Word::kNumber:
        text += std::to_string(word.number);
        break;
      case Word::kName:
        text += *word.text;
        break;
      case Word::kQuoted:
        text += QuoteWord(*word.text);
        break;
      case Word::kBraced:
        text += "{" + *word.text + "}";
        break;
      case Word::kDoubleQuoted:
        text += DoubleQuoted(*word.text);
        break;
    }
  }
  return text;
}

bool TclProbes::SetArguments(Procedure& procedure, std::initializer_list<Word> words) {
  std::size_t i = 0;
  for (const Word& word : words) {
    // An argument object is reused unless a procedure kept a reference to it.
    Tcl_Obj*& object = procedure.arguments[i++];
    if (object == nullptr || Tcl_IsShared(object)) {
      if (object) Tcl_DecrRefCount(object);
      object = Tcl_NewObj();
      Tcl_IncrRefCount(object);
    }
    const std::string* text = word.text;
    switch (word.kind) {
      case Word::kNumber:
        Tcl_SetIntObj(object, word.number);
        break;
      case Word::kName:
        if (!IsPlainName(*text)) return false;
        SetText(object, *text);
        break;
      case Word::kDoubleQuoted:
        // Every character Tcl would substitute is escaped: the text arrives whole.
        if (text->find('\0') != std::string::npos) return false;
        SetText(object, *text);
        break;
      case Word::kQuoted: {
        unsigned content = BraceContent(*text);
        if (content == 0) {
          SetText(object, *text);
        } else if (content == kHasBrace) {
          // Tcl keeps the backslash before each brace.
          std::string quoted = QuoteWord(*text);
          SetText(object, std::string_view(quoted).substr(1, quoted.size() - 2));
        } else {
          std::string quoted = QuoteWord(*text);
          std::optional<std::string> value = BracedWordValue(std::string_view(quoted).substr(1, quoted.size() - 2));
          if (!value) return false;
          SetText(object, *value);
        }
        break;
      }
      case Word::kBraced:
        if (BraceContent(*text) == 0) {
          SetText(object, *text);
        } else {
          std::optional<std::string> value = BracedWordValue(*text);
          if (!value) return false;
          SetText(object, *value);
        }
        break;
    }
  }
  return true;
}

std::optional<std::string> TclProbes::Query(const std::string& script) {
  std::optional<std::string> result;
  if (Tcl_EvalEx(interp_, script.data(), TclLength(script, "a query"), TCL_EVAL_GLOBAL) == TCL_OK) {
    result = Tcl_GetStringResult(interp_);
  }
  Tcl_ResetResult(interp_);
  return result;
}

void TclProbes::Forget(Procedure& procedure) {
  procedure.state = Procedure::kUnknown;
  if (procedure.constant) Tcl_DecrRefCount(procedure.constant);
  procedure.constant = nullptr;
}

void TclProbes::CommandChanged(void* clientData, Tcl_Interp*, const char*, const char*, int) {
  Procedure& procedure = *static_cast<Procedure*>(clientData);
  procedure.owner->Forget(procedure);
}

void TclProbes::ReturnChanged(void* clientData, Tcl_Interp*, const char*, const char*, int) {
  TclProbes& probes = *static_cast<TclProbes*>(clientData);
  for (Procedure& procedure : probes.procedures_) probes.Forget(procedure);
  probes.builtinReturn_ = nullptr;
}

void TclProbes::Classify(ProbeId id, int argumentCount) {
  Procedure& procedure = procedures_[id];
  procedure.state = Procedure::kEvaluate;
  const std::string name = kForms[id].name;
  Tcl_CmdInfo info;
  // Only a plain procedure, called without execution traces, is looked into.
  if (!builtinReturn_ || !Tcl_GetCommandInfo(interp_, "::return", &info) ||
      reinterpret_cast<void*>(info.objProc) != builtinReturn_) {
    return;
  }
  // The queries go to Tcl as words, without a script to parse; none fails
  // for a procedure, and the rest is not asked of a command that is not one.
  std::vector<Tcl_Obj*> held;
  auto ask = [&](std::initializer_list<const char*> words) -> Tcl_Obj* {
    Tcl_Obj* objv[4];
    int objc = 0;
    for (const char* word : words) {
      objv[objc] = Tcl_NewStringObj(word, -1);
      Tcl_IncrRefCount(objv[objc++]);
    }
    Tcl_Obj* answer = nullptr;
    if (Tcl_EvalObjv(interp_, objc, objv, TCL_EVAL_GLOBAL) == TCL_OK) {
      answer = Tcl_GetObjResult(interp_);
      Tcl_IncrRefCount(answer);
      held.push_back(answer);
    }
    Tcl_ResetResult(interp_);
    for (int i = 0; i < objc; ++i) Tcl_DecrRefCount(objv[i]);
    return answer;
  };
  struct Release {
    std::vector<Tcl_Obj*>& objects;
    ~Release() {
      for (Tcl_Obj* object : objects) Tcl_DecrRefCount(object);
    }
  } release{held};
  Tcl_Obj* procs = ask({"info", "procs", name.c_str()});
  if (!procs || std::string_view(Tcl_GetString(procs)) != name) return;
  // Most bodies do more than return a constant: they are known by the body
  // alone.
  Tcl_Obj* bodyText = ask({"info", "body", name.c_str()});
  if (!bodyText) return;
  int bodyLength = 0;
  const char* body = Tcl_GetStringFromObj(bodyText, &bodyLength);
  std::optional<std::string> constant = ConstantResult(std::string_view(body, static_cast<std::size_t>(bodyLength)));
  if (!constant) return;
  Tcl_Obj* traces = ask({"trace", "info", "execution", name.c_str()});
  if (!traces || *Tcl_GetString(traces) != '\0') return;
  Tcl_Obj* formalList = ask({"info", "args", name.c_str()});
  if (!formalList) return;

  // The call must fit the procedure's arguments exactly, or it fails.
  int count = 0;
  Tcl_Obj** formals = nullptr;
  if (Tcl_ListObjGetElements(nullptr, formalList, &count, &formals) != TCL_OK) return;
  bool variadic = count > 0 && std::string_view(Tcl_GetString(formals[count - 1])) == "args";
  bool fits = variadic ? argumentCount >= count - 1 : argumentCount == count;
  if (!fits) return;

  procedure.constant = Tcl_NewStringObj(constant->data(), static_cast<int>(constant->size()));
  Tcl_IncrRefCount(procedure.constant);
  procedure.state = Procedure::kConstant;
  // Redefining, renaming or deleting the procedure makes it unknown again.
  Tcl_TraceCommand(interp_, name.c_str(), TCL_TRACE_RENAME | TCL_TRACE_DELETE, CommandChanged, &procedure);
}

int TclProbes::CallStatus(ProbeId id, std::initializer_list<Word> words) {
  Procedure& procedure = procedures_[id];
  if (procedure.state == Procedure::kUnknown) Classify(id, static_cast<int>(words.size()));
  if (procedure.state == Procedure::kConstant) {
    constantResult_ = procedure.constant;
    return TCL_OK;
  }
  constantResult_ = nullptr;

  RefreshLinkedCells();
  FlushSystemOutput();
  int status;
  if (SetArguments(procedure, words)) {
    Tcl_Obj* objv[7] = {procedure.nameObject};
    for (std::size_t i = 0; i < words.size(); ++i) objv[i + 1] = procedure.arguments[i];
    // The outcome is made what the evaluation of the command text at the top
    // level makes of it, and an error is logged with that text.
    status = Tcl_EvalObjv(interp_, static_cast<int>(words.size()) + 1, objv, TCL_EVAL_NOERR);
    if (status != TCL_OK && status != TCL_ERROR) status = TopLevelOutcome(status);
    if (status == TCL_ERROR) {
      std::string text = CommandText(id, words);
      Tcl_LogCommandInfo(interp_, text.c_str(), text.c_str(), TclLength(text, "a probe's command"));
    }
  } else {
    std::string text = CommandText(id, words);
    status = Tcl_EvalEx(interp_, text.data(), TclLength(text, "a probe's command"), 0);
  }
  FlushTclOutput();
  return status;
}

int TclProbes::TopLevelOutcome(int status) {
  if (status == TCL_RETURN) {
    // One level of the return is used up here, as a procedure would use it.
    Tcl_Obj* options = Tcl_GetReturnOptions(interp_, status);
    Tcl_IncrRefCount(options);
    Tcl_Obj* key = Tcl_NewStringObj("-level", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj* levelObject = nullptr;
    int level = 1;
    if (Tcl_DictObjGet(nullptr, options, key, &levelObject) == TCL_OK && levelObject) {
      Tcl_GetIntFromObj(nullptr, levelObject, &level);
    }
    if (Tcl_IsShared(options)) {
      Tcl_Obj* copy = Tcl_DuplicateObj(options);
      Tcl_IncrRefCount(copy);
      Tcl_DecrRefCount(options);
      options = copy;
    }
    Tcl_DictObjPut(nullptr, options, key, Tcl_NewIntObj(level - 1));
    Tcl_Obj* result = Tcl_GetObjResult(interp_);
    Tcl_IncrRefCount(result);
    status = Tcl_SetReturnOptions(interp_, options);
    Tcl_SetObjResult(interp_, result);
    Tcl_DecrRefCount(result);
    Tcl_DecrRefCount(key);
    Tcl_DecrRefCount(options);
    if (status == TCL_OK || status == TCL_ERROR) return status;
  }
  // No loop or procedure encloses the top level.
  Tcl_ResetResult(interp_);
  if (status == TCL_BREAK) {
    Tcl_SetObjResult(interp_, Tcl_NewStringObj("invoked \"break\" outside of a loop", -1));
  } else if (status == TCL_CONTINUE) {
    Tcl_SetObjResult(interp_, Tcl_NewStringObj("invoked \"continue\" outside of a loop", -1));
  } else {
    Tcl_SetObjResult(interp_, Tcl_ObjPrintf("command returned bad code: %d", status));
  }
  std::string code = std::to_string(status);
  Tcl_SetErrorCode(interp_, "TCL", "UNEXPECTED_RESULT_CODE", code.c_str(), static_cast<char*>(nullptr));
  return TCL_ERROR;
}

ProbeResult TclProbes::Call(ProbeId id, std::initializer_list<Word> words) {
  if (CallStatus(id, words) != TCL_OK) {
    ReportTclError(tclFile_, ErrorLine(id));
    return std::nullopt;
  }
  int length = 0;
  const char* text = Tcl_GetStringFromObj(constantResult_ ? constantResult_ : Tcl_GetObjResult(interp_), &length);
  return std::string(text, static_cast<std::size_t>(length));
}

int TclProbes::ErrorLine(ProbeId id) {
  int line = Tcl_GetErrorLine(interp_);
  // The error report of a failing procedure ends with
  //   (procedure "<name>" line <n>)
  //   invoked from within
  //   "<command>"
  const char* errorInfo = Tcl_GetVar(interp_, "errorInfo", TCL_GLOBAL_ONLY);
  if (!errorInfo || tclFile_.empty()) return line;
  std::string_view info(errorInfo);
  std::string marker = std::string("\n    (procedure \"") + kForms[id].name + "\" line ";
  std::string tail = std::string(")\n    invoked from within\n\"") + kForms[id].commandStart;
  std::size_t at = info.rfind(marker);
  if (at == std::string_view::npos) return line;
  std::size_t digits = at + marker.size();
  std::size_t close = info.find(')', digits);
  if (close == std::string_view::npos || info.compare(close, tail.size(), tail) != 0) return line;
  int bodyLine = 0;
  for (std::size_t i = digits; i < close; ++i) {
    if (info[i] < '0' || info[i] > '9') return line;
    bodyLine = bodyLine * 10 + (info[i] - '0');
  }

  // Where the body stands in the Tcl file, found without disturbing the
  // interpreter's error state.
  Tcl_InterpState saved = Tcl_SaveInterpState(interp_, TCL_ERROR);
  std::optional<std::string> procs = Query(std::string("info procs ") + kForms[id].name);
  std::optional<std::string> body;
  if (procs && *procs == kForms[id].name) body = Query(std::string("info body ") + kForms[id].name);
  Tcl_RestoreInterpState(interp_, saved);
  if (!body) return line;
  if (!definitions_) {
    std::ifstream file(tclFile_, std::ios::binary);
    std::stringstream script;
    script << file.rdbuf();
    definitions_ = ProcedureDefinitions(script.str());
  }
  // The last definition with this body is the one in force.
  for (auto it = definitions_->rbegin(); it != definitions_->rend(); ++it) {
    if (it->name == kForms[id].name && it->body == *body) return it->bodyLine + bodyLine - 1;
  }
  return line;
}

void TclProbes::FileBeforeOpen() { Call(kFileBeforeOpen, {}); }
ProbeResult TclProbes::FileBeginning() { return Call(kFileBeginning, {}); }
ProbeResult TclProbes::FileEnd() { return Call(kFileEnd, {}); }
void TclProbes::FileAfterClose() { Call(kFileAfterClose, {}); }

ProbeResult TclProbes::FunctionBeginning(const std::string& name, int line, const std::string& qualifier,
                                         const std::string& indentation) {
  std::string sentName, sentQualifier;
  SplitQualifiedName(name, qualifier, sentName, sentQualifier);
  return Call(kFunctionBeginning, {{Word::kQuoted, 0, &sentName},
                                   {Word::kNumber, line},
                                   {Word::kQuoted, 0, &sentQualifier},
                                   {Word::kBraced, 0, &indentation}});
}

ProbeResult TclProbes::FunctionReturn() { return Call(kFunctionReturn, {}); }
ProbeResult TclProbes::FunctionEnd() { return Call(kFunctionEnd, {}); }

ProbeResult TclProbes::ClassBeginning(const std::string& name, int line, const std::string& qualifier) {
  std::string sentName, sentQualifier;
  SplitQualifiedName(name, qualifier, sentName, sentQualifier);
  return Call(kClassBeginning,
              {{Word::kBraced, 0, &sentName}, {Word::kNumber, line}, {Word::kBraced, 0, &sentQualifier}});
}

ProbeResult TclProbes::ClassEnd() { return Call(kClassEnd, {}); }

ProbeResult TclProbes::Condition(int line, const std::string& kind, const std::string& endKind, int trueDdp,
                                 int falseDdp, const std::string& condition) {
  return Call(kCondition, {{Word::kNumber, line},
                           {Word::kName, 0, &kind},
                           {Word::kName, 0, &endKind},
                           {Word::kNumber, trueDdp},
                           {Word::kNumber, falseDdp},
                           {Word::kQuoted, 0, &condition}});
}

ProbeResult TclProbes::JavaFor15Ddp(int line, const std::string& kind, int ddp, const std::string& text) {
  return Call(kJavaFor15Ddp,
              {{Word::kNumber, line}, {Word::kName, 0, &kind}, {Word::kNumber, ddp}, {Word::kQuoted, 0, &text}});
}

ProbeResult TclProbes::FunctionLines(const std::string& lines) {
  return Call(kFunctionLines, {{Word::kQuoted, 0, &lines}});
}

bool TclProbes::FunctionLinesReceived() {
  Tcl_CmdInfo info;
  return Tcl_GetCommandInfo(interp_, kForms[kFunctionLines].name, &info) && Wanted(kFunctionLines, 1);
}

// A probe file without the procedure is not asked: it gets no text.
ProbeResult TclProbes::PreprocessorClause(const std::string& kind, int line, int markable) {
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp_, kForms[kPreprocessorClause].name, &info)) return std::string();
  return Call(kPreprocessorClause, {{Word::kName, 0, &kind}, {Word::kNumber, line}, {Word::kNumber, markable}});
}

// Likewise: a probe file without it is not asked.
ProbeResult TclProbes::SwitchNotCounted(int line, const std::string& reason) {
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp_, kForms[kSwitchNotCounted].name, &info)) return std::string();
  return Call(kSwitchNotCounted, {{Word::kNumber, line}, {Word::kQuoted, 0, &reason}});
}

ProbeResult TclProbes::DecisionPath(int line, const std::string& kind, int ddp, const std::string& condition,
                                    const std::string& indentation, int braceDepth) {
  return Call(kDecisionPath, {{Word::kNumber, line},
                              {Word::kName, 0, &kind},
                              {Word::kNumber, ddp},
                              {Word::kQuoted, 0, &condition},
                              {Word::kBraced, 0, &indentation},
                              {Word::kNumber, braceDepth}});
}

ProbeResult TclProbes::SwitchBeginning(int braceDepth) { return Call(kSwitchBeginning, {{Word::kNumber, braceDepth}}); }

ProbeResult TclProbes::Exception(int line, const std::string& kind, int ddp, const std::string& text) {
  return Call(kException,
              {{Word::kNumber, line}, {Word::kName, 0, &kind}, {Word::kNumber, ddp}, {Word::kQuoted, 0, &text}});
}

int TclProbes::AddStaDDP(int ddp, const std::string& label, int line, const std::string& condition) {
  return CallStatus(kAddStaDDP,
                    {{Word::kNumber, ddp}, {Word::kName, 0, &label}, {Word::kNumber, line}, {Word::kQuoted, 0, &condition}});
}

// A probe file may name the pseudocode lines it wants: while the global
// variable AddStaPseudocodePrefixes holds a list, AddStaPseudocode is called
// only for the lines that begin with one of its elements (an empty element
// begins every line).  Without the variable, or while it holds no list (or is
// an array), every line is sent.  The other calls go on as they are.
namespace {
constexpr const char* kPseudocodePrefixes = "AddStaPseudocodePrefixes";
}  // namespace

void TclProbes::WatchPseudocodePrefixes() {
  Tcl_TraceVar2(interp_, kPseudocodePrefixes, nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES | TCL_TRACE_UNSETS,
                PseudocodePrefixesChanged, this);
  pseudocodePrefixesStale_ = true;
}

char* TclProbes::PseudocodePrefixesChanged(void* clientData, Tcl_Interp* interp, const char*, const char*,
                                           int flags) {
  TclProbes& probes = *static_cast<TclProbes*>(clientData);
  probes.pseudocodePrefixesStale_ = true;
  // Unsetting the variable removes the trace; it is set again for the next
  // variable of that name.
  if ((flags & TCL_TRACE_DESTROYED) && !Tcl_InterpDeleted(interp)) probes.WatchPseudocodePrefixes();
  return nullptr;
}

bool TclProbes::PseudocodeWanted(const std::string& pseudocode) {
  if (pseudocodePrefixesStale_) {
    pseudocodePrefixesStale_ = false;
    pseudocodeFiltered_ = false;
    pseudocodePrefixes_.clear();
    Tcl_Obj* value = Tcl_GetVar2Ex(interp_, kPseudocodePrefixes, nullptr, TCL_GLOBAL_ONLY);
    int count = 0;
    Tcl_Obj** elements = nullptr;
    if (value && Tcl_ListObjGetElements(nullptr, value, &count, &elements) == TCL_OK) {
      pseudocodeFiltered_ = true;
      for (int i = 0; i < count; ++i) {
        int length = 0;
        const char* text = Tcl_GetStringFromObj(elements[i], &length);
        pseudocodePrefixes_.emplace_back(text, static_cast<std::size_t>(length));
      }
    }
  }
  if (!pseudocodeFiltered_) return true;
  for (const std::string& prefix : pseudocodePrefixes_) {
    if (pseudocode.starts_with(prefix)) return true;
  }
  return false;
}

int TclProbes::AddStaPseudocode(const std::string& pseudocode) {
  if (!PseudocodeWanted(pseudocode)) return TCL_OK;
  return CallStatus(kAddStaPseudocode, {{Word::kDoubleQuoted, 0, &pseudocode}});
}

std::string TclProbes::ResultString() const { return Tcl_GetStringResult(interp_); }

void TclProbes::ReportTclError(const std::string& fileName, int line) {
  std::string report = "Error during tcl evaluation\n";
  report += "\"" + fileName + "\", line " + std::to_string(line) + ": ";
  const char* result = Tcl_GetStringResult(interp_);
  if (!result || !*result) report += "(no tcl error message available)\n";
  const char* errorInfo = Tcl_GetVar(interp_, "errorInfo", TCL_GLOBAL_ONLY);
  if (errorInfo) {
    report += errorInfo;
    report += "\n";
  } else {
    report += "(no tcl stack trace available)\n";
  }
  PrintError(report);
}

}  // namespace vrinst
