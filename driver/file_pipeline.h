// The pieces that instrument one file, wired in one place for the driver, the
// engine tests and the fuzzer: a token reader over the run's scanner, the
// engine, and the ignore-code and alias hooks when the run has rules and
// aliases.  All of them are made for the file and die with it, so every file
// starts from fresh state.
#pragma once

#include <optional>

#include "alias/alias_macro.h"
#include "alias/alias_table.h"
#include "base/diagnostics.h"
#include "base/file_state.h"
#include "base/output_sink.h"
#include "base/probes.h"
#include "engine/engine.h"
#include "ignore/ignore_code.h"
#include "ignore/ignore_matcher.h"
#include "lexer/input_source.h"
#include "lexer/scanner.h"
#include "lexer/token_reader.h"

namespace vrinst {

/// The run's side tables; each is absent when the run goes without it.
struct SideTables {
  const CIgnoreCode* ignoreCode = nullptr;
  const CTableOfCorrespondence* aliasTable = nullptr;
};

class FilePipeline {
 public:
  /// Wires the pieces; the engine becomes the scanner's client and resets the
  /// scanner's per-file counters.  `file` must outlive the pipeline.
  FilePipeline(Scanner& scanner, OutputSink& out, Probes& probes, Diagnostics& diagnostics, FileState& file,
               const SideTables& tables);
  FilePipeline(const FilePipeline&) = delete;
  FilePipeline& operator=(const FilePipeline&) = delete;

  /// Runs the engine over `input` to its end; false when the input ended
  /// inside a look-ahead (error 1014 has been reported, the engine stopped
  /// there).  The scanner is left without input.  Once per pipeline.
  bool Instrument(InputSource& input);

  Engine& engine() { return engine_; }

 private:
  Scanner& scanner_;
  TokenReader reader_;
  Engine engine_;
  std::optional<IgnoreMatcher> matcher_;
  std::optional<AliasExpander> expander_;
};

}  // namespace vrinst
