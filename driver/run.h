// The run driver: start-up, the per-file sequence, the end of the run.
#pragma once

#include <string>

namespace vrinst {

/// The whole program; returns the exit status (0, 1, 2, 3 or 255).
int RunProgram(int argc, char** argv);

/// Returns the installed util directory, the parent of the program's
/// directory + "/util", so /opt/tool/bin/vrinst gives /opt/tool/util (empty
/// when it cannot be told), and sets VRN_UTIL to it when that is unset or
/// empty.  A program path with fewer than two "/" (started through PATH or
/// as ./vrinst) is replaced by the real path of the running executable.
std::string DeriveUtilDirectory(const char* programPath);

/// "%m/%d/%y-%H:%M:%S" of a modification time in local time.
std::string FormatInstrDate(long long modificationTime);

}  // namespace vrinst
