// The run driver: start-up, the per-file sequence, the end of the run.
#pragma once

namespace vrinst {

/// The whole program; returns the exit status (0, 1, 2, 3 or 255).
int RunProgram(int argc, char** argv);

}  // namespace vrinst
