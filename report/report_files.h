// Report files are written whole or not at all: each goes to a temporary
// file beside it, and all are renamed into place only when every one of
// them was written.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vrcov {

class PendingFiles {
 public:
  void Add(std::string path, std::string content) { files_.emplace_back(std::move(path), std::move(content)); }
  /// Writes and renames every file; on failure removes what it wrote and
  /// names the file and the reason in `error`.
  bool Commit(std::string* error);

 private:
  std::vector<std::pair<std::string, std::string>> files_;
};

}  // namespace vrcov
