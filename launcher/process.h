// Running other programs: always from an argument vector, never through a
// shell, so no argument text is ever interpreted.
#pragma once

#include <string>
#include <vector>

namespace vrinst::launcher {

/// Runs `argv` (argv[0] looked up in PATH when it has no '/') and waits.
/// With `output`, the child's standard output and error are collected there
/// instead of going to the launcher's. Returns the exit status, 128 + signal
/// number when the child was killed, or 127 with `error` set when it could
/// not be started. With `errorsOnly`, only the standard error is collected.
int RunProcess(const std::vector<std::string>& argv, std::string* output, std::string& error,
               bool errorsOnly = false);

/// Replaces the launcher by `argv`; returns only on failure, with `error`.
void ExecProcess(const std::vector<std::string>& argv, std::string& error);

/// The path of an executable: `name` itself when it holds a '/', else the
/// first match in PATH; empty when there is none.
std::string FindExecutable(const std::string& name);

/// The directory of the running program (from /proc/self/exe).
std::string ProgramDirectory();

}  // namespace vrinst::launcher
