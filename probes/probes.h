// The probe calls: every text the instrumenter inserts comes from here.  The
// Tcl interpreter implements it; tests may put a native one in its place.
#pragma once

#include <optional>
#include <string>

namespace vrinst {

/// The text a probe returned, or nothing when the call failed (the caller
/// then writes "<TCL_ERROR>").
using ProbeResult = std::optional<std::string>;

class Probes {
 public:
  virtual ~Probes() = default;

  virtual void FileBeforeOpen() = 0;
  virtual ProbeResult FileBeginning() = 0;
  virtual ProbeResult FileEnd() = 0;
  virtual void FileAfterClose() = 0;

  /// `indentWord` is already a Tcl word, such as "{    }".
  virtual ProbeResult FunctionBeginning(const std::string& name, int line, const std::string& qualifier,
                                        const std::string& indentWord) = 0;
  virtual ProbeResult FunctionReturn() = 0;
  virtual ProbeResult FunctionEnd() = 0;
  virtual ProbeResult ClassBeginning(const std::string& name, int line, const std::string& qualifier) = 0;
  virtual ProbeResult ClassEnd() = 0;

  virtual ProbeResult Condition(int line, const std::string& kind, const std::string& endKind, int trueDdp,
                                int falseDdp, const std::string& condition) = 0;
  virtual ProbeResult JavaFor15Ddp(int line, const std::string& kind, int ddp, const std::string& text) = 0;
  virtual ProbeResult DecisionPath(int line, const std::string& kind, int ddp, const std::string& condition,
                                   const std::string& indentWord, int braceDepth) = 0;
  virtual ProbeResult SwitchBeginning(int braceDepth) = 0;
  virtual ProbeResult Exception(int line, const std::string& kind, int ddp, const std::string& text) = 0;

  /// The static description: these return the Tcl status (0 = success) and
  /// report nothing themselves.
  virtual int AddStaDDP(int ddp, const std::string& label, int line, const std::string& condition) = 0;
  /// `word` is already a Tcl word (double-quoted).
  virtual int AddStaPseudocode(const std::string& word) = 0;

  /// The interpreter's result string after the last evaluation.
  virtual std::string ResultString() const = 0;
};

}  // namespace vrinst
