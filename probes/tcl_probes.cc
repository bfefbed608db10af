#include "probes/tcl_probes.h"

#include <tcl.h>

namespace vrinst {

std::string QuoteWord(const std::string& text) { return "{" + text + "}"; }
void SplitQualifiedName(const std::string& name, const std::string& qualifier, std::string& nameOut,
                        std::string& qualifierOut) {
  nameOut = name;
  qualifierOut = qualifier;
}

std::unique_ptr<TclProbes> TclProbes::Create(const char*, const std::string&, ProbeVariables&) { return nullptr; }
TclProbes::TclProbes(Tcl_Interp* interp, std::string tclFile, ProbeVariables& variables)
    : interp_(interp), tclFile_(std::move(tclFile)), variables_(variables) {}
TclProbes::~TclProbes() {
  if (interp_) Tcl_DeleteInterp(interp_);
}
void TclProbes::FileBeforeOpen() {}
ProbeResult TclProbes::FileBeginning() { return std::nullopt; }
ProbeResult TclProbes::FileEnd() { return std::nullopt; }
void TclProbes::FileAfterClose() {}
ProbeResult TclProbes::FunctionBeginning(const std::string&, int, const std::string&, const std::string&) {
  return std::nullopt;
}
ProbeResult TclProbes::FunctionReturn() { return std::nullopt; }
ProbeResult TclProbes::FunctionEnd() { return std::nullopt; }
ProbeResult TclProbes::ClassBeginning(const std::string&, int, const std::string&) { return std::nullopt; }
ProbeResult TclProbes::ClassEnd() { return std::nullopt; }
ProbeResult TclProbes::Condition(int, const std::string&, const std::string&, int, int, const std::string&) {
  return std::nullopt;
}
ProbeResult TclProbes::JavaFor15Ddp(int, const std::string&, int, const std::string&) { return std::nullopt; }
ProbeResult TclProbes::DecisionPath(int, const std::string&, int, const std::string&, const std::string&, int) {
  return std::nullopt;
}
ProbeResult TclProbes::SwitchBeginning(int) { return std::nullopt; }
ProbeResult TclProbes::Exception(int, const std::string&, int, const std::string&) { return std::nullopt; }
int TclProbes::AddStaDDP(int, const std::string&, int, const std::string&) { return 1; }
int TclProbes::AddStaPseudocode(const std::string&) { return 1; }
std::string TclProbes::ResultString() const { return {}; }
void TclProbes::ReportTclError(const std::string&) {}

}  // namespace vrinst
