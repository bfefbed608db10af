// A native stand-in for the Tcl probes: every call is logged in a readable
// form (newlines and tabs shown as \n and \t) and returns a short marker that
// names the call, so that a test can find in the output where each probe text
// went.  Any call can be made to fail.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/probes.h"

namespace vrinst::testing {

class FakeProbes : public Probes {
 public:
  void FileBeforeOpen() override { Log("FileBeforeOpen"); }
  ProbeResult FileBeginning() override { return Log("FileBeginning", "[FB]"); }
  ProbeResult FileEnd() override { return Log("FileEnd", "[FiE]"); }
  void FileAfterClose() override { Log("FileAfterClose"); }
  ProbeResult FunctionBeginning(const std::string& name, int line, const std::string& qualifier,
                                const std::string& indentation) override {
    return Log("FunctionBeginning <" + name + "> " + std::to_string(line) + " <" + qualifier + "> {" + indentation +
                   "}",
               "[FnB]");
  }
  ProbeResult FunctionReturn() override { return Log("FunctionReturn", "[FR]"); }
  ProbeResult FunctionEnd() override { return Log("FunctionEnd", "[FE]"); }
  ProbeResult ClassBeginning(const std::string& name, int line, const std::string& qualifier) override {
    return Log("ClassBeginning <" + name + "> " + std::to_string(line) + " <" + qualifier + ">", "[CB]");
  }
  ProbeResult ClassEnd() override { return Log("ClassEnd", "[CE]"); }
  ProbeResult Condition(int line, const std::string& kind, const std::string& endKind, int trueDdp, int falseDdp,
                        const std::string& condition) override {
    return Log("Condition " +
               std::to_string(line) + " " + kind + " " + endKind + " " + std::to_string(trueDdp) + " " +
                   std::to_string(falseDdp) + " <" + condition + ">",
               "[C" + std::to_string(trueDdp) + "/" + std::to_string(falseDdp) + "]");
  }
  ProbeResult JavaFor15Ddp(int line, const std::string& kind, int ddp, const std::string& text) override {
    return Log("JavaFor15Ddp " + std::to_string(line) + " " + kind + " " + std::to_string(ddp) + " <" + text + ">",
               "[JF" + std::to_string(ddp) + "]");
  }
  ProbeResult DecisionPath(int line, const std::string& kind, int ddp, const std::string& condition,
                           const std::string& indentation, int braceDepth) override {
    return Log("DecisionPath " +
               std::to_string(line) + " " + kind + " " + std::to_string(ddp) + " <" + condition + "> " +
                   "{" + indentation + "} " + std::to_string(braceDepth),
               "[DP" + std::to_string(ddp) + "]");
  }
  ProbeResult SwitchBeginning(int braceDepth) override {
    return Log("SwitchBeginning " + std::to_string(braceDepth), "[SB" + std::to_string(braceDepth) + "]");
  }
  ProbeResult Exception(int line, const std::string& kind, int ddp, const std::string& text) override {
    return Log("Exception " + std::to_string(line) + " " + kind + " " + std::to_string(ddp) + " <" + text + ">",
               "[EX" + std::to_string(ddp) + "]");
  }
  int AddStaDDP(int ddp, const std::string& label, int line, const std::string& condition) override {
    return Status(Log("AddStaDDP " + std::to_string(ddp) + " " + label + " " + std::to_string(line) + " <" +
                                       condition + ">"));
  }
  int AddStaPseudocode(const std::string& pseudocode) override {
    return Status(Log("AddStaPseudocode \"" + pseudocode + "\""));
  }
  ProbeResult FunctionLines(const std::string& lines) override { return Log("FunctionLines " + lines, ""); }
  bool FunctionLinesReceived() override { return wantsLines; }
  std::string ResultString() const override { return "bad"; }

  /// Whether the engine follows the statement lines for FunctionLines.
  bool wantsLines = false;

  /// "Name arguments" of every call so far, in order.
  std::vector<std::string> calls;
  /// The names of the calls that fail: the text ones return nothing, the
  /// static-description ones the Tcl status 1.
  std::set<std::string> failing;

 private:
  static std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') {
        out += "\\n";
      } else if (c == '\t') {
        out += "\\t";
      } else {
        out += c;
      }
    }
    return out;
  }
  /// `call` is the name and the arguments, separated by a blank.
  ProbeResult Log(const std::string& call, const std::string& marker = "") {
    calls.push_back(Escape(call));
    if (failing.count(call.substr(0, call.find(' '))) != 0) return std::nullopt;
    return marker;
  }
  static int Status(const ProbeResult& result) { return result ? 0 : 1; }
};

}  // namespace vrinst::testing
