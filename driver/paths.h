// Path helpers; "/" is the only separator.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

/// The absolute path of `path` with links, "." and ".." resolved.  A path that
/// does not exist keeps its name under its resolved directory; when the
/// directory does not exist either, "." and ".." are resolved as written.
std::string NormalisedPath(const std::string& path);

/// The files of a run that an output must not overwrite: every input of the
/// run, and every output already written in it.  Files are compared, not
/// spellings: by device and inode where a file exists (hard links included),
/// and by the normalised path otherwise.
class RunFiles {
 public:
  explicit RunFiles(const std::vector<std::string>& inputPaths);

  struct Clash {
    bool isInput;           // an input of the run, else an earlier output
    std::string inputPath;  // that input, or the input whose copy the output is
    std::string outputPath; // the earlier output as it was spelled (outputs only)
  };
  /// What `outputPath` would overwrite, if anything.
  std::optional<Clash> ClashOf(const std::string& outputPath) const;
  /// Notes that `outputPath` now holds the copy of `inputPath`.
  void AddOutput(const std::string& outputPath, const std::string& inputPath);

 private:
  struct Entry {
    bool isInput;
    std::string inputPath, outputPath;
  };
  void Add(const std::string& path, Entry entry);

  std::vector<Entry> entries_;
  std::map<std::pair<dev_t, ino_t>, std::size_t> byInode_;
  std::unordered_map<std::string, std::size_t> byPath_;
};

}  // namespace vrinst
