// The static description of each function for the Tcl side: pseudocode lines
// through AddStaPseudocode and DDP records through AddStaDDP.
#include <charconv>
#include <string>

#include "engine/engine.h"

namespace vrinst {

// "<keyword> ;#<line>.<tail>"   the tail is a line feed, except for ":FIN"
void Engine::EmitPseudocodeLine(std::string_view pseudoKeyword, int line) {
  if (!probes.PseudocodeReceived()) return;
  std::string& text = state.pseudocodeText;
  text.assign(pseudoKeyword);
  text += " ;#";
  char digits[16];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, line).ptr);
  text += '.';
  if (pseudoKeyword != ":FIN") text += '\n';
  if (probes.AddStaPseudocode(text) != 0) {
    diagnostics.ReportMessage(SEVERITY_ERROR, 1013, file.inputPath, line,
                              std::string("TCL error ") + ":" + probes.ResultString());
  }
}

// "<text>"   a raw line carries no line number
void Engine::EmitPseudocodeRaw(std::string_view head, std::string_view tail) {
  if (!probes.PseudocodeReceived()) return;
  std::string& text = state.pseudocodeText;
  text.assign(head);
  text.append(tail);
  if (probes.AddStaPseudocode(text) != 0) {
    diagnostics.ReportMessage(SEVERITY_ERROR, 1013, file.inputPath, scan.lineNumber,
                              std::string("TCL error ") + ":" + probes.ResultString() + ":");
  }
}

// The callers report a failure: how depends on where the record is sent.
int Engine::SendDdpRecord(int ddp, const std::string& label, int line, const std::string& condition) {
  if (!probes.DdpRecordsReceived()) return 0;
  return probes.AddStaDDP(ddp, label, line, "not(" + condition + ")");
}

}  // namespace vrinst
