// The embedded Tcl interpreter: one per input file.
#pragma once

#include <memory>
#include <string>

#include "base/probes.h"

struct Tcl_Interp;

namespace vrinst {

/// The four values linked read-only into each interpreter.  The driver owns
/// this record for the whole run and updates the strings between probe calls;
/// the interpreter reads them whenever a procedure reads the variables.
struct ProbeVariables {
  std::string instrDate = "mm/dd/yy-00:00:00";  // InstrDate
  std::string instrFile;                        // InstrFile
  std::string origFile;                         // OrigFile
  int language = 1;                             // Language
};

/// Puts a backslash before every brace and encloses the text in braces.
std::string QuoteWord(const std::string& text);

/// The qualified-name split of FunctionBeginning and ClassBeginning: with an
/// empty qualifier and a ':' in the name, "A::B::f" is sent as name "f" and
/// qualifier "A::B".  Returns the pair to send.
void SplitQualifiedName(const std::string& name, const std::string& qualifier, std::string& nameOut,
                        std::string& qualifierOut);

class TclProbes : public Probes {
 public:
  /// Creates the interpreter, evaluates `tclFile`, checks the required
  /// procedures and links `variables`.  On failure writes the report to
  /// standard error and returns nullptr: the run must end with status 1.
  static std::unique_ptr<TclProbes> Create(const char* programPath, const std::string& tclFile,
                                           ProbeVariables& variables);
  ~TclProbes() override;  // DeleteProbeInterpreter

  void FileBeforeOpen() override;
  ProbeResult FileBeginning() override;
  ProbeResult FileEnd() override;
  void FileAfterClose() override;
  ProbeResult FunctionBeginning(const std::string& name, int line, const std::string& qualifier,
                                const std::string& indentation) override;
  ProbeResult FunctionReturn() override;
  ProbeResult FunctionEnd() override;
  ProbeResult ClassBeginning(const std::string& name, int line, const std::string& qualifier) override;
  ProbeResult ClassEnd() override;
  ProbeResult Condition(int line, const std::string& kind, const std::string& endKind, int trueDdp, int falseDdp,
                        const std::string& condition) override;
  ProbeResult JavaFor15Ddp(int line, const std::string& kind, int ddp, const std::string& text) override;
  ProbeResult DecisionPath(int line, const std::string& kind, int ddp, const std::string& condition,
                           const std::string& indentation, int braceDepth) override;
  ProbeResult SwitchBeginning(int braceDepth) override;
  ProbeResult Exception(int line, const std::string& kind, int ddp, const std::string& text) override;
  int AddStaDDP(int ddp, const std::string& label, int line, const std::string& condition) override;
  int AddStaPseudocode(const std::string& pseudocode) override;
  std::string ResultString() const override;

  /// Writes the error report of the interpreter to standard error.
  void ReportTclError(const std::string& fileName);

 private:
  TclProbes(Tcl_Interp* interp, std::string tclFile, ProbeVariables& variables);

  /// Points the linked cells at the current values of `variables_`.
  void RefreshLinkedCells();
  /// Evaluates `command`; on failure reports the error and returns nothing.
  ProbeResult Call(const std::string& command);
  /// Evaluates `command` and returns the Tcl status without a report.
  int CallStatus(const std::string& command);

  Tcl_Interp* interp_;
  std::string tclFile_;
  ProbeVariables& variables_;
  // What the linked Tcl variables read: read-only links to these cells.
  char* instrDateCell_ = nullptr;
  char* instrFileCell_ = nullptr;
  char* origFileCell_ = nullptr;
  int languageCell_ = 1;
  bool linked_ = false;
};

}  // namespace vrinst
