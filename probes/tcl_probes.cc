#include "probes/tcl_probes.h"

#include <tcl.h>

#include <cstdio>
#include <string_view>

namespace vrinst {

namespace {

// The procedures a Tcl file must define, in the order they are checked.
constexpr const char* kRequiredProcedures[] = {
    "FileBeginning",  "FileEnd",        "Condition", "FunctionBeginning", "DecisionPath",
    "FunctionReturn", "FunctionEnd",    "FileBeforeOpen", "FileAfterClose", "ClassBeginning",
    "ClassEnd",       "Exception",      "SwitchBeginning", "AddStaPseudocode", "AddStaDDP",
};

void PrintError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

std::string Braced(const std::string& text) { return "{" + text + "}"; }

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

// Procedures may print with puts; Tcl's stdout channel and C's stdout buffer
// separately, so each is flushed at the hand-over to keep the order.
template <typename Evaluation>
int EvaluateInOrder(Evaluation evaluation) {
  std::fflush(stdout);
  int status = evaluation();
  if (Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT)) Tcl_Flush(out);
  return status;
}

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

void SplitQualifiedName(const std::string& name, const std::string& qualifier, std::string& nameOut,
                        std::string& qualifierOut) {
  std::size_t colon = name.rfind(':');
  if (!qualifier.empty() || colon == std::string::npos) {
    nameOut = name;
    qualifierOut = qualifier;
    return;
  }
  nameOut = name.substr(colon + 1);
  // The qualifier ends before the "::": drop the last ':' and the one before it.
  qualifierOut = colon >= 1 ? name.substr(0, colon - 1) : std::string();
}

std::unique_ptr<TclProbes> TclProbes::Create(const char* programPath, const std::string& tclFile,
                                             ProbeVariables& variables) {
  // The library's own start-up (encodings, the executable's path) is done once per process.
  static const bool libraryReady = (Tcl_FindExecutable(programPath), true);
  (void)libraryReady;
  Tcl_Interp* interp = Tcl_CreateInterp();
  // The Tcl library (clock, package, ...) is a convenience for probe files;
  // an interpreter without it still runs plain procedures.
  Tcl_Init(interp);
  std::unique_ptr<TclProbes> probes(new TclProbes(interp, tclFile, variables));

  if (!probes->tclFile_.empty() &&
      EvaluateInOrder([&] { return Tcl_EvalFile(interp, probes->tclFile_.c_str()); }) != TCL_OK) {
    probes->ReportTclError(probes->tclFile_);
    return nullptr;
  }
  for (const char* procedure : kRequiredProcedures) {
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(interp, procedure, &info)) {
      PrintError(std::string("No TCL command \"") + procedure + "\" available for instrumentation\n");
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
  probes->linked_ = true;
  return probes;
}

TclProbes::TclProbes(Tcl_Interp* interp, std::string tclFile, ProbeVariables& variables)
    : interp_(interp), tclFile_(std::move(tclFile)), variables_(variables) {}

TclProbes::~TclProbes() {
  if (!interp_) return;
  if (linked_) {
    Tcl_UnlinkVar(interp_, "InstrDate");
    Tcl_UnlinkVar(interp_, "InstrFile");
    Tcl_UnlinkVar(interp_, "OrigFile");
    Tcl_UnlinkVar(interp_, "Language");
  }
  Tcl_DeleteInterp(interp_);
}

void TclProbes::RefreshLinkedCells() {
  // Tcl only reads through read-only links, so the cells may point into the
  // driver's strings; they are refreshed before every evaluation because the
  // strings may have been reassigned (and reallocated) since.
  instrDateCell_ = const_cast<char*>(variables_.instrDate.c_str());
  instrFileCell_ = const_cast<char*>(variables_.instrFile.c_str());
  origFileCell_ = const_cast<char*>(variables_.origFile.c_str());
  languageCell_ = variables_.language;
}

int TclProbes::CallStatus(const std::string& command) {
  RefreshLinkedCells();
  return EvaluateInOrder([&] { return Tcl_EvalEx(interp_, command.data(), static_cast<int>(command.size()), 0); });
}

ProbeResult TclProbes::Call(const std::string& command) {
  if (CallStatus(command) != TCL_OK) {
    ReportTclError(tclFile_);
    return std::nullopt;
  }
  return std::string(Tcl_GetStringResult(interp_));
}

void TclProbes::FileBeforeOpen() { Call("FileBeforeOpen"); }
ProbeResult TclProbes::FileBeginning() { return Call("FileBeginning "); }
ProbeResult TclProbes::FileEnd() { return Call("FileEnd "); }
void TclProbes::FileAfterClose() { Call("FileAfterClose "); }

ProbeResult TclProbes::FunctionBeginning(const std::string& name, int line, const std::string& qualifier,
                                         const std::string& indentation) {
  std::string sentName, sentQualifier;
  SplitQualifiedName(name, qualifier, sentName, sentQualifier);
  return Call("FunctionBeginning " + QuoteWord(sentName) + " " + std::to_string(line) + " " +
              QuoteWord(sentQualifier) + " " + Braced(indentation));
}

ProbeResult TclProbes::FunctionReturn() { return Call("FunctionReturn "); }
ProbeResult TclProbes::FunctionEnd() { return Call("FunctionEnd"); }

ProbeResult TclProbes::ClassBeginning(const std::string& name, int line, const std::string& qualifier) {
  std::string sentName, sentQualifier;
  SplitQualifiedName(name, qualifier, sentName, sentQualifier);
  return Call("ClassBeginning " + Braced(sentName) + " " + std::to_string(line) + " " + Braced(sentQualifier));
}

ProbeResult TclProbes::ClassEnd() { return Call("ClassEnd"); }

ProbeResult TclProbes::Condition(int line, const std::string& kind, const std::string& endKind, int trueDdp,
                                 int falseDdp, const std::string& condition) {
  return Call("Condition " + std::to_string(line) + " " + kind + " " + endKind + " " + std::to_string(trueDdp) +
              " " + std::to_string(falseDdp) + " " + QuoteWord(condition));
}

ProbeResult TclProbes::JavaFor15Ddp(int line, const std::string& kind, int ddp, const std::string& text) {
  return Call("JavaFor15Ddp " + std::to_string(line) + " " + kind + " " + std::to_string(ddp) + " " +
              QuoteWord(text));
}

ProbeResult TclProbes::DecisionPath(int line, const std::string& kind, int ddp, const std::string& condition,
                                    const std::string& indentation, int braceDepth) {
  return Call("DecisionPath " + std::to_string(line) + " " + kind + " " + std::to_string(ddp) + " " +
              QuoteWord(condition) + " " + Braced(indentation) + " " + std::to_string(braceDepth));
}

ProbeResult TclProbes::SwitchBeginning(int braceDepth) { return Call("SwitchBeginning " + std::to_string(braceDepth)); }

ProbeResult TclProbes::Exception(int line, const std::string& kind, int ddp, const std::string& text) {
  return Call("Exception " + std::to_string(line) + " " + kind + " " + std::to_string(ddp) + " " + QuoteWord(text));
}

int TclProbes::AddStaDDP(int ddp, const std::string& label, int line, const std::string& condition) {
  return CallStatus("AddStaDDP " + std::to_string(ddp) + " " + label + " " + std::to_string(line) + " " +
                    QuoteWord(condition));
}

int TclProbes::AddStaPseudocode(const std::string& pseudocode) {
  return CallStatus("AddStaPseudocode " + DoubleQuoted(pseudocode));
}

std::string TclProbes::ResultString() const { return Tcl_GetStringResult(interp_); }

void TclProbes::ReportTclError(const std::string& fileName) {
  std::string report = "Error during tcl evaluation\n";
  report += "\"" + fileName + "\", line " + std::to_string(Tcl_GetErrorLine(interp_)) + ": ";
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
