// Times the probe layer alone: the start-up of one interpreter per file
// (creation, loading the Tcl file, deletion) and single probe calls, with a
// Tcl file given on the command line (the kit's by default).
//
//   build/bench/probe_calls [file.tcl] [calls]
//
// This prints figures; it is not a test.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "probes/tcl_probes.h"

namespace {

double NanosecondsPerRun(int runs, const std::function<void()>& body) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) body();
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / runs;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tclFile = argc > 1 ? argv[1] : VRINST_KIT_TCL;
  int calls = argc > 2 ? std::atoi(argv[2]) : 200000;
  // The kit writes files beside the copy: they go to a directory of their own.
  char directory[] = "/tmp/probe_calls-XXXXXX";
  if (!mkdtemp(directory)) return 1;
  vrinst::ProbeVariables variables;
  variables.instrFile = std::string(directory) + "/a.inst.c";
  variables.origFile = "a.c";

  // The first interpreter of a process also starts the library.
  if (!vrinst::TclProbes::Create(argv[0], tclFile, variables)) {
    std::filesystem::remove_all(directory);
    return 1;
  }
  double startup = NanosecondsPerRun(200, [&] {
    auto probes = vrinst::TclProbes::Create(argv[0], tclFile, variables);
    probes->FileBeforeOpen();
    probes->FileBeginning();
    probes->FunctionBeginning("f", 1, "", "    ");
    probes->Condition(2, "If", "Else", 2, 3, "a > 0");
    probes->AddStaPseudocode(":SI ;#2.\n");
    probes->FunctionEnd();
    probes->FileEnd();
    probes->FileAfterClose();
  });
  std::printf("per-file start-up (create, 8 calls, delete): %8.0f ns\n", startup);

  auto probes = vrinst::TclProbes::Create(argv[0], tclFile, variables);
  std::string condition = "i < n && a[i] != '{'";
  std::printf("Condition          %8.0f ns a call\n",
              NanosecondsPerRun(calls, [&] { probes->Condition(12, "If", "Else", 3, 4, condition); }));
  std::printf("DecisionPath       %8.0f ns a call\n", NanosecondsPerRun(calls, [&] {
                probes->DecisionPath(9, "Case", 4, "x == 1", "    ", 2);
              }));
  std::printf("AddStaPseudocode   %8.0f ns a call\n",
              NanosecondsPerRun(calls, [&] { probes->AddStaPseudocode(":RIEN /1 ;#12.\n"); }));
  std::printf("AddStaDDP          %8.0f ns a call\n",
              NanosecondsPerRun(calls, [&] { probes->AddStaDDP(3, "Else", 12, "not(a > 0)"); }));
  std::printf("FunctionBeginning  %8.0f ns a call\n",
              NanosecondsPerRun(calls, [&] { probes->FunctionBeginning("ns::C::m", 7, "", "  "); }));
  probes.reset();
  std::filesystem::remove_all(directory);
  return 0;
}
