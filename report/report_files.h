// Report files are written whole or not at all: each goes to a temporary
// file beside it as it is made, and all are put in place only when every one
// of them was written; when one cannot be put in place, those already put in
// place get their old contents back.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vrcov {

/// The text of one report on its way to its temporary file.  What is
/// appended goes out in large pieces, so that no report is ever whole in
/// memory.
class ReportText {
 public:
  ReportText& operator+=(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= DRAIN_SIZE) Drain();
    return *this;
  }

 private:
  friend class PendingFiles;
  static constexpr std::size_t DRAIN_SIZE = 1 << 20;
  explicit ReportText(std::FILE* file) : file_(file) {}
  void Drain();

  std::FILE* file_;
  std::string buffer_;
  int errno_ = 0;  // of the first write that failed
};

class PendingFiles {
 public:
  PendingFiles();
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;
  /// Removes every temporary file and every directory it made, unless
  /// Commit succeeded; so does a signal that ends the run meanwhile
  /// (SIGTERM, SIGINT, SIGHUP, SIGXFSZ, ...).
  ~PendingFiles();

  /// Files that are read for the reports: no report may take their place.
  void Protect(const std::vector<std::string>& inputs) { inputs_.insert(inputs_.end(), inputs.begin(), inputs.end()); }
  /// Creates `dir` (and its parents) when absent; those it created are
  /// removed again when the reports are given up.
  bool MakeDirectory(const std::string& dir, std::string* error);
  /// Writes the report `path` to its temporary file, its text made by
  /// `write`; false with the file and the reason in `error`.
  bool Write(const std::string& path, const std::function<void(ReportText&)>& write, std::string* error);
  /// Puts every written file in place, or none; false with the file and the
  /// reason in `error`.
  bool Commit(std::string* error);
  /// What a signal that ends the run does: removes the temporary files and
  /// the directories made (nothing else, so that it is safe in a handler).
  void RemoveTemporaries() const;

 private:
  struct File {
    std::string path;
    std::string temporary;
  };
  bool CheckTarget(const std::string& path, std::string* error) const;
  void GiveUp();

  std::vector<std::string> inputs_;
  std::vector<File> files_;
  std::vector<std::string> madeDirectories_;  // outermost first
  bool committed_ = false;
};

}  // namespace vrcov
