// Path helpers; "/" is the only separator.
#pragma once

#include <optional>
#include <string>

#include "base/diagnostics.h"
#include "driver/run_options.h"

namespace vrinst {

/// Splits at the last "/": directory part (without the "/") and name part.
void SplitPath(const std::string& path, std::string& directory, std::string& name);
/// Position of the last "." after the last "/", if any.
std::optional<std::size_t> ExtensionPosition(const std::string& name);
/// Appends "/" to a path that is not empty and does not end with one.
void AppendSeparator(std::string& path);
/// True when the path can be opened for reading (a directory counts).
bool IsReadable(const std::string& path);
/// Makes sure a directory exists, creating missing parents with mode 0755.
bool MakeDirectories(const std::string& path);

/// The instrumented file name: `suffix` before the last "." of `name`, or
/// appended when there is none ("main.c" -> "main.inst.c").
std::string InstrumentedName(const std::string& name, const std::string& suffix);
/// The output path of `inputPath`.  Without -o, the directory of the first
/// input that has one becomes the run's `outputDir`.  A prefix with
/// directories creates them; when that fails, error 1052 is reported and
/// nothing is returned: the file is abandoned.
std::optional<std::string> BuildOutputPath(const std::string& inputPath, RunOptions& options,
                                           Diagnostics& diagnostics);

/// True when `outputPath` names the file already open as `inputFd`: by device
/// and inode when the output exists, else by the resolved path.
bool SameFile(int inputFd, const std::string& inputPath, const std::string& outputPath);

}  // namespace vrinst
