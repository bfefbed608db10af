// The static description of each function for the Tcl side: pseudocode lines
// through AddStaPseudocode and DDP records through AddStaDDP.
#include <string>

#include "engine/engine.h"

namespace vrinst {

// "<keyword> ;#<line>.<tail>"   the tail is a line feed, except for ":FIN"
void Engine::EmitPseudocodeLine(const std::string& pseudoKeyword, int line) {
  std::string tail = pseudoKeyword == ":FIN" ? "" : "\n";
  if (probes.AddStaPseudocode(pseudoKeyword + " ;#" + std::to_string(line) + "." + tail) != 0) {
    diagnostics.ReportMessage(SEVERITY_ERROR, 1013, file.inputPath, line,
                              std::string("TCL error ") + ":" + probes.ResultString());
  }
}

// "<text>"   a raw line carries no line number
void Engine::EmitPseudocodeRaw(const std::string& text) {
  if (probes.AddStaPseudocode(text) != 0) {
    diagnostics.ReportMessage(SEVERITY_ERROR, 1013, file.inputPath, scan.lineNumber,
                              std::string("TCL error ") + ":" + probes.ResultString() + ":");
  }
}

// The callers report a failure: how depends on where the record is sent.
int Engine::SendDdpRecord(int ddp, const std::string& label, int line, const std::string& negatedCondition) {
  return probes.AddStaDDP(ddp, label, line, negatedCondition);
}

}  // namespace vrinst
