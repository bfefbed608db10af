// The probe calls: every text the instrumenter inserts comes from here.  The
// Tcl interpreter implements it (probes/); tests may put a native one in its
// place.  The interface lies below the engine that calls it.
#pragma once

#include <optional>
#include <string>

namespace vrinst {

/// The text a probe returned, or nothing when the call failed (the caller
/// then writes "<TCL_ERROR>").
using ProbeResult = std::optional<std::string>;

/// What is written in place of the text of a probe that failed.
inline constexpr const char* kTclErrorText = "<TCL_ERROR>";

/// The text to write for a probe call: its result, or "<TCL_ERROR>".
inline std::string ProbeText(const ProbeResult& result) { return result ? *result : std::string(kTclErrorText); }

/// The indentation sent with a case-label group: the line's, or one blank
/// for an unindented line.
inline std::string CaseGroupIndentation(const std::string& lineIndent) {
  return lineIndent.empty() ? std::string(" ") : lineIndent;
}

/// The indentation sent with a default decision (an explicit or implicit
/// `default`): one tab deeper than the line's, none for an unindented line.
inline std::string DefaultDecisionIndentation(const std::string& lineIndent) {
  return lineIndent.empty() ? std::string() : lineIndent + "\t";
}

class Probes {
 public:
  virtual ~Probes() = default;

  virtual void FileBeforeOpen() = 0;
  virtual ProbeResult FileBeginning() = 0;
  virtual ProbeResult FileEnd() = 0;
  virtual void FileAfterClose() = 0;

  // Every argument is a plain value: texts exactly as they stand in the
  // source (or as the engine formed them), numbers as numbers.  Turning them
  // into the words of a probe command is the implementation's business.

  /// `indentation` is the white space that begins the line.
  virtual ProbeResult FunctionBeginning(const std::string& name, int line, const std::string& qualifier,
                                        const std::string& indentation) = 0;
  /// The line of the function's head (its name's), told before its
  /// FunctionBeginning, whose line is the body's brace.
  virtual void NoteFunctionHead(int /*line*/) {}
  virtual ProbeResult FunctionReturn() = 0;
  virtual ProbeResult FunctionEnd() = 0;
  virtual ProbeResult ClassBeginning(const std::string& name, int line, const std::string& qualifier) = 0;
  virtual ProbeResult ClassEnd() = 0;

  virtual ProbeResult Condition(int line, const std::string& kind, const std::string& endKind, int trueDdp,
                                int falseDdp, const std::string& condition) = 0;
  virtual ProbeResult JavaFor15Ddp(int line, const std::string& kind, int ddp, const std::string& text) = 0;
  virtual ProbeResult DecisionPath(int line, const std::string& kind, int ddp, const std::string& condition,
                                   const std::string& indentation, int braceDepth) = 0;
  virtual ProbeResult SwitchBeginning(int braceDepth) = 0;
  virtual ProbeResult Exception(int line, const std::string& kind, int ddp, const std::string& text) = 0;
  /// A conditional-compilation line (`kind` If, Elif, Else or Endif) in
  /// the order the clauses are read.  When `markable` is 1, the text
  /// returned is written on the lines right after the directive's (a
  /// directive line of its own, so that the compiler's view of the clause
  /// shows); otherwise it is dropped.  Not required of a probe file.
  virtual ProbeResult PreprocessorClause(const std::string& /*kind*/, int /*line*/, int /*markable*/) {
    return std::string();
  }

  /// A switch whose decision is not counted: its body is copied as read, and
  /// `reason` says why.  What it returns is not written.  Not required of a
  /// probe file.
  virtual ProbeResult SwitchNotCounted(int /*line*/, const std::string& /*reason*/) { return std::string(); }

  /// The static description: these return the Tcl status (0 = success) and
  /// report nothing themselves.
  virtual int AddStaDDP(int ddp, const std::string& label, int line, const std::string& condition) = 0;
  /// `pseudocode` is one line of the static description, such as
  /// ":SORT ;#12.\n" or "!label".
  virtual int AddStaPseudocode(const std::string& pseudocode) = 0;
  /// False when the next AddStaPseudocode (or AddStaDDP) call is known to
  /// succeed and to do nothing: the caller may then leave it out, and need
  /// not build its words.
  virtual bool PseudocodeReceived() { return true; }
  virtual bool DdpRecordsReceived() { return true; }

  /// The statement lines of the function that ends, with the sums that
  /// count them (engine/line_counts.h), before its FunctionEnd.  Only
  /// called when FunctionLinesReceived.
  virtual ProbeResult FunctionLines(const std::string& lines) {
    (void)lines;
    return std::string();
  }
  /// Whether the probe file takes the statement lines of its functions.
  virtual bool FunctionLinesReceived() { return false; }

  /// The interpreter's result string after the last evaluation.
  virtual std::string ResultString() const = 0;
};

}  // namespace vrinst
