/*
 * Connects scanner, reader, engine and the optional hooks for one file, then lends the input to
 * the scanner while the engine runs.
 */
#include "driver/file_pipeline.h"

namespace vrinst {

FilePipeline::FilePipeline(Scanner& scanner, OutputSink& out, Probes& probes, Diagnostics& diagnostics,
                           FileState& file, const SideTables& tables)
    : scanner_(scanner), reader_(scanner), engine_(reader_, out, probes, diagnostics, file, scanner.Language()) {
  if (tables.ignoreCode != nullptr) matcher_.emplace(*tables.ignoreCode, scanner, diagnostics, file.inputPath);
  if (tables.aliasTable != nullptr) {
    expander_.emplace(*tables.aliasTable, reader_, engine_, diagnostics, file.inputPath);
  }
  // The reader gets pointers into this object's own optionals, or null for a hook that is absent.
  reader_.SetHooks(matcher_ ? &*matcher_ : nullptr, expander_ ? &*expander_ : nullptr);
}

bool FilePipeline::Instrument(InputSource& input) {
  // Also when a fatal scanner error ends the run, no pointer to the input stays behind.
  struct InputGuard {
    Scanner& scanner;
    ~InputGuard() { scanner.SetInput(nullptr); }
  } guard{scanner_};
  scanner_.SetInput(&input);
  try {
    engine_.InstrumentFile();
  } catch (const LookaheadEnded&) {
    // Only this exception becomes a false result; others pass through, and the guard still
    // detaches the input.
    return false;
  }
  return true;
}

}  // namespace vrinst
