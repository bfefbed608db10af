// libFuzzer target: the scanner and the whole engine driven from bytes.
//
// The first byte chooses the language (its value mod 3), whether the run has
// ignore rules and aliases (bit 2) and whether the probe calls fail (bit 3);
// the rest is the source text.  Each input first goes through the scanner
// alone, whose token texts must give back the input (carriage returns aside)
// plus the one newline added at its end; then through the engine with the
// fake probes of the unit tests.  All state lives in objects made per input,
// so every run starts clean.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "alias/alias_table.h"
#include "base/diagnostics.h"
#include "base/file_state.h"
#include "base/output_sink.h"
#include "driver/file_pipeline.h"
#include "ignore/ignore_code.h"
#include "lexer/input_source.h"
#include "lexer/scanner.h"
#include "tests/unit/fake_probes.h"

namespace vrinst {
namespace {

std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

struct SideFiles {
  std::unique_ptr<CIgnoreCode> ignore;
  std::unique_ptr<CTableOfCorrespondence> aliases;
};

SideFiles* LoadSideFiles(Diagnostics& diagnostics) {
  char dir[] = "/tmp/vrinst-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  std::string ign = std::string(dir) + "/f.ign";
  std::string al = std::string(dir) + "/f.al";
  std::FILE* f = std::fopen(ign.c_str(), "w");
  std::fputs("TRACE --> ;\nASM { --> }\nLINE --> $\nDECL (x) -->\n", f);
  std::fclose(f);
  f = std::fopen(al.c_str(), "w");
  std::fputs(
      "IF_OK($$) | if\nLOOP($$) | while\nFOR_ALL($$) | for\nBEGIN | {\nEND | }\nNOTHING() | ;\n"
      "FUNC(t, $$, a) | function{\nHEAD($$) | function\nSEL($$) | switch\nSELB($$) | switch{\n"
      "WHEN($$) | case:\nON($$) | case\nOTHER | default:\nELSE_CASE | default\n"
      "ON_ERROR($$) | catch\nRESCUE($$, e) | catch{\n",
      f);
  std::fclose(f);
  auto* files = new SideFiles{GetIgnoreCode(ign, diagnostics), GetAliasTable(al)};
  std::remove(ign.c_str());
  std::remove(al.c_str());
  rmdir(dir);
  return files;
}

}  // namespace
}  // namespace vrinst

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrinst;
  if (size == 0) return 0;
  static std::FILE* devNull = std::fopen("/dev/null", "w");
  static Diagnostics quiet(devNull);
  static SideFiles* sideFiles = LoadSideFiles(quiet);

  int language = data[0] % 3;
  bool withSideFiles = (data[0] & 4) != 0;
  std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);

  {
    Scanner scanner(language);
    StringInput input(source);
    scanner.SetInput(&input);
    std::string joined;
    for (int code = scanner.ScanToken(); code != 0; code = scanner.ScanToken()) joined += scanner.Text();
    if (WithoutCarriageReturns(joined) != WithoutCarriageReturns(source) + "\n") std::abort();
  }

  Scanner scanner(language);
  StringOutput output;
  testing::FakeProbes probes;
  // Without failures FunctionEnd alone takes the failure path.
  probes.failing = {"FunctionEnd"};
  if ((data[0] & 8) != 0) {
    probes.failing = {"FunctionBeginning", "FunctionReturn", "ClassBeginning", "Condition", "DecisionPath",
                      "SwitchBeginning", "Exception", "AddStaDDP", "AddStaPseudocode"};
  }
  FileState fileState;
  fileState.inputPath = "fuzz.c";
  fileState.emitFileBeginning = [&] {
    output.Write("\n[FB]\n");
    fileState.fileBeginningDone = true;
  };
  SideTables tables;
  if (withSideFiles) tables = {sideFiles->ignore.get(), sideFiles->aliases.get()};
  FilePipeline pipeline(scanner, output, probes, quiet, fileState, tables);
  StringInput input(source);
  pipeline.Instrument(input);
  return 0;
}
