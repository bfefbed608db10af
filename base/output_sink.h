// Where instrumented text goes: the output file, or a string in tests.
#pragma once

#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace vrinst {

class LineRecorder;

/// Gathers what is written, token by token, in a buffer of its own, and
/// hands it on in large pieces: a write is an append, not a virtual call.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  /// Text copied from the original.
  void Write(std::string_view text) {
    buffer_.append(text);
    if (lines_ != nullptr) FollowCopied(text);
    if (buffer_.size() >= drainSize_) Drain();
  }
  /// Text the instrumentation adds (probes, the lines and blocks around
  /// them): for the record of original lines, it stands where it is written.
  void WriteAdded(std::string_view text) {
    buffer_.append(text);
    if (lines_ != nullptr) FollowAdded(text);
    if (buffer_.size() >= drainSize_) Drain();
  }
  /// The copied text that follows comes from original line `line`.
  void SetOriginalLine(int line);
  bool RecordsLines() const { return lines_ != nullptr; }
  /// Makes `lines` follow what is written from now on; null: nothing does.
  void SetLineRecorder(LineRecorder* lines) { lines_ = lines; }

 protected:
  explicit OutputSink(std::size_t drainSize) : drainSize_(drainSize) {}
  /// Takes what the buffer holds and empties it.
  virtual void Drain() = 0;

  std::string buffer_;

 private:
  void FollowCopied(std::string_view text);
  void FollowAdded(std::string_view text);

  std::size_t drainSize_;
  LineRecorder* lines_ = nullptr;
};

/// Keeps everything written.
class StringOutput : public OutputSink {
 public:
  StringOutput() : OutputSink(std::numeric_limits<std::size_t>::max()) {}
  const std::string& text() const { return buffer_; }
  void Clear() { buffer_.clear(); }

 private:
  void Drain() override {}
};

/// A temporary file that is removed when the process ends before it was
/// committed: by `exit` (also from a Tcl probe), by a Tcl panic, or by a
/// signal that ends the process (SIGTERM, SIGINT, SIGHUP, SIGABRT,
/// SIGXCPU, SIGXFSZ and the faults).  Only SIGKILL can leave one behind.
struct PendingFile {
  std::string path;
  PendingFile* next = nullptr;
};

/// Removes every temporary file not yet committed (async-signal-safe): for
/// an end of the process that runs no exit handlers.
void RemovePendingFiles();

/// A buffered output file that appears whole or not at all.  A regular file
/// (or a path that does not exist yet) is written to a temporary file in the
/// same directory, named "." + name (its first 200 bytes) + ".vrinst-" + six
/// random characters, and renamed over the path by `Close` only when every
/// write succeeded.  A file that fails, is dropped without `Close`, or whose
/// process ends early leaves what stood at the path untouched and no
/// temporary file.  A path that names a device or a pipe (/dev/null,
/// /dev/full) is written directly.  Write errors are remembered, not thrown.
class FileOutput : public OutputSink {
 public:
  FileOutput();
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  /// Drops an output that was not closed.
  ~FileOutput() override;

  /// Prepares `path` for writing.  Returns false with errno set when the
  /// temporary file (or the device) cannot be opened.
  bool Open(const std::string& path);
  /// Flushes, closes and puts the file in place; false when anything failed,
  /// with the reason in `error` (the path then keeps what it held before).
  bool Close(std::string& error);
  /// The first half of `Close`: flushes and closes the temporary file, which
  /// stays where it is until `Commit` (or is removed when anything failed).
  /// Two files that must appear together are finished both, then committed.
  bool Finish(std::string& error);
  /// The second half: puts the finished file in place.
  bool Commit(std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  /// The temporary file being written; empty when writing directly.
  const std::string& TemporaryPath() const { return pending_.path; }

 private:
  /// Writes the buffer to the file; without a file, drops it.
  void Drain() override;
  /// Closes the file and removes the temporary file, if any.
  void Discard();
  /// Discards the file and sets `error` from the first error; false.
  bool Failed(std::string& error);

  std::FILE* file_ = nullptr;
  std::string finalPath_;  // where the temporary file goes when complete
  PendingFile pending_;    // registered while a temporary file exists
  int firstErrno_ = 0;
};

}  // namespace vrinst
