// One source instrumented by vrinst into the launchers' private directory.
#pragma once

#include <string>
#include <vector>

namespace vrinst::launcher {

/// The root of the private directory: VRN_CC_DIR, else $XDG_CACHE_HOME/vrcc,
/// else ~/.cache/vrcc.
std::string PrivateRoot();

/// An absolute, lexically normal form of `path` (symbolic links kept).
std::string AbsolutePath(const std::string& path);

/// The directory part of a path ("" for a bare name), and its base name.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

/// 16 hex digits naming `text` (FNV-1a, 64 bits).
std::string HashName(const std::string& text);

/// Creates a directory and its parents; false when that fails.
bool MakeDirectories(const std::string& path);

bool ReadFile(const std::string& path, std::string& text);
/// Writes through a temporary file renamed into place, so that a reader never
/// sees half a file.
bool WriteFileAtomically(const std::string& path, const std::string& text);

/// Holds an exclusive lock (flock) on a file, created when absent, for its
/// lifetime.
class CFileLock {
 public:
  explicit CFileLock(const std::string& path);
  ~CFileLock();
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

struct InstrumentRequest {
  std::string source;          ///< the source as the build names it
  std::string language;        ///< "C", "C++" or "Java"
  std::string directory;       ///< where the copy goes (created when absent)
  bool lineDirectives = true;  ///< C and C++: point the copy back at the source
  std::string rawDirectory;    ///< vrinst's own output; empty: <directory>/raw
};

/// Instruments `request.source` with vrinst and the default kit into
/// `<directory>/<base name>`, under a lock on the directory, so that builds
/// that compile one source twice at once do not mix their copies. vrinst's
/// own output (with the map and the record of original lines beside it) is
/// `<directory>/raw/<base name>`.  `originalLines`, when given, receives for
/// each line of the copy vrinst wrote the original line it comes from (see
/// ReadLineRecord).  Returns false with `reason` when the copy cannot be made.
bool InstrumentSource(const InstrumentRequest& request, std::string& copyPath, std::string& reason,
                      std::vector<long>* originalLines = nullptr);

}  // namespace vrinst::launcher
