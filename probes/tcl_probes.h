// The embedded Tcl interpreter: one per input file.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/probes.h"

struct Tcl_Interp;
struct Tcl_Obj;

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

/// A text for the interpreter that is longer than a Tcl value can be (a
/// source token or a command of more than 2 GiB): the file cannot be
/// instrumented.
class ProbeLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The length of `text` as Tcl takes it; throws ProbeLimitError, naming
/// `what`, beyond Tcl's limit.
int TclLength(std::string_view text, std::string_view what);

/// A file name as the interpreters take it: one character for each byte.
/// Their system encoding is ISO 8859-1, so that Tcl hands the same bytes
/// back to the system (open, file, exec, the environment) whatever the name
/// holds and whatever the locale; the standard channels keep the locale's
/// encoding.
std::string NameForTcl(std::string_view bytes);

/// Puts a backslash before every brace and encloses the text in braces.
std::string QuoteWord(const std::string& text);

/// The value a procedure receives for the braced word "{" + `content` + "}"
/// standing last in a command: what Tcl's parser makes of it (the content as
/// it is), except that a backslash-newline stays as it is instead of turning,
/// with the blanks after it, into one blank.  Nothing when the braces do not
/// enclose exactly `content` (an unbalanced or escaped brace).
std::optional<std::string> BracedWordValue(std::string_view content);

/// The qualified-name split of FunctionBeginning and ClassBeginning: with an
/// empty qualifier and a ':' in the name, "A::B::f" is sent as name "f" and
/// qualifier "A::B".  Returns the pair to send.
void SplitQualifiedName(const std::string& name, const std::string& qualifier, std::string& nameOut,
                        std::string& qualifierOut);

class TclProbes : public Probes {
 public:
  /// A "proc" command at the top level of the Tcl file.
  struct ProcedureDefinition {
    std::string name;  // without a leading "::"
    std::string body;
    int bodyLine;      // the line of the body's opening brace
  };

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
  void NoteFunctionHead(int line) override { headLineCell_ = line; }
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
  ProbeResult PreprocessorClause(const std::string& kind, int line, int markable) override;
  ProbeResult SwitchNotCounted(int line, const std::string& reason) override;
  int AddStaDDP(int ddp, const std::string& label, int line, const std::string& condition) override;
  int AddStaPseudocode(const std::string& pseudocode) override;
  bool PseudocodeReceived() override { return Wanted(kAddStaPseudocode, 1); }
  bool DdpRecordsReceived() override { return Wanted(kAddStaDDP, 4); }
  ProbeResult FunctionLines(const std::string& lines) override;
  bool FunctionLinesReceived() override;
  std::string ResultString() const override;

  /// Writes the error report of the interpreter to standard error, naming
  /// `line` of `fileName`.
  void ReportTclError(const std::string& fileName, int line);

 private:
  /// One word of a probe command.  The texts are the caller's: they must
  /// outlive the call.
  struct Word {
    enum Kind {
      kNumber,        // written with "%d"
      kName,          // a word of the system's own, such as If or Else-Case
      kQuoted,        // the text through QuoteWord
      kBraced,        // the text between "{" and "}", unescaped
      kDoubleQuoted,  // between double quotes, every character Tcl would substitute escaped
    };
    Kind kind;
    int number = 0;
    const std::string* text = nullptr;
  };

  /// The probe procedures, in the order of the required-procedure check
  /// (JavaFor15Ddp, FunctionLines, PreprocessorClause and SwitchNotCounted,
  /// which are not required, last).
  enum ProbeId {
    kFileBeginning,
    kFileEnd,
    kCondition,
    kFunctionBeginning,
    kDecisionPath,
    kFunctionReturn,
    kFunctionEnd,
    kFileBeforeOpen,
    kFileAfterClose,
    kClassBeginning,
    kClassEnd,
    kException,
    kSwitchBeginning,
    kAddStaPseudocode,
    kAddStaDDP,
    kJavaFor15Ddp,
    kFunctionLines,
    kPreprocessorClause,
    kSwitchNotCounted,
    kProbeCount
  };

  /// What is known of a probe procedure: whether calling it can be skipped.
  struct Procedure {
    enum State {
      kUnknown,   // not looked at since loading or since it last changed
      kEvaluate,  // must be called
      kConstant,  // returns `constant` and does nothing else: need not be called
    };
    State state = kUnknown;
    Tcl_Obj* constant = nullptr;
    Tcl_Obj* nameObject = nullptr;
    std::array<Tcl_Obj*, 6> arguments{};
    TclProbes* owner = nullptr;
  };

  TclProbes(Tcl_Interp* interp, std::string tclFile, ProbeVariables& variables);

  /// Arranges for the Tcl library to be loaded when the probe file first
  /// needs it; LoadLibrary loads it.
  void AwaitLibrary();
  void LoadLibrary();
  static int LibraryUnknown(void* clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static int LibraryClock(void* clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static int LibraryPackageUnknown(void* clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static char* LibraryVariableRead(void* clientData, Tcl_Interp* interp, const char* name, const char* element,
                                   int flags);
  /// Points the linked cells at the current values of `variables_`.
  void RefreshLinkedCells();
  /// Calls probe `id` with `words`; on failure reports the error and
  /// returns nothing.
  ProbeResult Call(ProbeId id, std::initializer_list<Word> words);
  /// Calls probe `id` and returns the Tcl status without a report.
  int CallStatus(ProbeId id, std::initializer_list<Word> words);
  /// The command text of the call: the form the procedures are written for,
  /// evaluated as it stands when its words cannot be handed over directly,
  /// and the text an error report shows.
  static std::string CommandText(ProbeId id, std::initializer_list<Word> words);
  /// Sets the words of the call as argument objects; false when a word's
  /// value cannot be had without Tcl's parser.
  bool SetArguments(Procedure& procedure, std::initializer_list<Word> words);
  /// What the top level makes of a call that ended with `status`, neither
  /// TCL_OK nor TCL_ERROR: TCL_OK, or TCL_ERROR with the message set.
  int TopLevelOutcome(int status);
  /// Looks at the procedure behind `id` once after it (re)appears.
  void Classify(ProbeId id, int argumentCount);
  /// Whether a call of `id` with `argumentCount` words must be evaluated;
  /// classifies the procedure as the call would.
  bool Wanted(ProbeId id, int argumentCount) {
    if (procedures_[id].state == Procedure::kUnknown) Classify(id, argumentCount);
    return procedures_[id].state != Procedure::kConstant;
  }
  /// The line to report for the error of a call of `id`: the line of the
  /// Tcl file where the failing command stands, when the error came from the
  /// procedure's body and its definition is found in the Tcl file; otherwise
  /// the line Tcl gives.
  int ErrorLine(ProbeId id);
  /// Runs a query script at the top level; nothing when it fails.
  std::optional<std::string> Query(const std::string& script);
  /// Drops what is known of `procedure`.
  void Forget(Procedure& procedure);
  /// Follows the probe file's global AddStaPseudocodePrefixes: a trace marks
  /// what is known of it stale; PseudocodeWanted reads it again then.
  void WatchPseudocodePrefixes();
  static char* PseudocodePrefixesChanged(void* clientData, Tcl_Interp* interp, const char* name1, const char* name2,
                                         int flags);
  /// Whether AddStaPseudocode is called for `pseudocode`.
  bool PseudocodeWanted(const std::string& pseudocode);
  // Command traces: a probe procedure, or Tcl's return, changed.
  static void CommandChanged(void* clientData, Tcl_Interp* interp, const char* oldName, const char* newName,
                             int flags);
  static void ReturnChanged(void* clientData, Tcl_Interp* interp, const char* oldName, const char* newName,
                            int flags);

  Tcl_Interp* interp_;
  std::string tclFile_;
  ProbeVariables& variables_;
  std::array<Procedure, kProbeCount> procedures_;
  // The result of the last call when it was not evaluated.
  Tcl_Obj* constantResult_ = nullptr;
  // The implementation of Tcl's return while it is the one the interpreter
  // was created with.
  void* builtinReturn_ = nullptr;
  bool libraryLoaded_ = false;
  // The pseudocode lines AddStaPseudocode is called for: all of them unless
  // the probe file names their prefixes.
  bool pseudocodeFiltered_ = false;
  bool pseudocodePrefixesStale_ = false;
  std::vector<std::string> pseudocodePrefixes_;
  // The Tcl file's procedure definitions, read at the first error report.
  std::optional<std::vector<ProcedureDefinition>> definitions_;
  // The file names as the linked variables give them (NameForTcl), and the
  // driver's names they were made from.
  std::string instrFileName_, instrFileSeen_;
  std::string origFileName_, origFileSeen_;
  // What the linked Tcl variables read: read-only links to these cells.
  char* instrDateCell_ = nullptr;
  char* instrFileCell_ = nullptr;
  char* origFileCell_ = nullptr;
  int languageCell_ = 1;
  int headLineCell_ = 0;  // FunctionHeadLine
  bool linked_ = false;
};

}  // namespace vrinst
