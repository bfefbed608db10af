/*
 * Stores the queued reports in two rounds: all contents go to temporary files beside their
 * targets, and only then are these renamed into place. A failed write therefore leaves the
 * existing reports as they were.
 */
#include "report/report_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vrcov {

namespace {

bool WriteFile(const std::string& path, const std::string& content, std::string* reason) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *reason = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  int savedErrno = errno;
  // Buffered data may be written only on closing, so a failure here counts too, but the reason of
  // an earlier failed write is kept.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) *reason = std::strerror(savedErrno);
  return ok;
}

}  // namespace

bool PendingFiles::Commit(std::string* error) {
  std::string suffix = ".tmp." + std::to_string(getpid());
  std::vector<std::string> written;
  auto removeWritten = [&written]() {
    for (const std::string& path : written) std::remove(path.c_str());
  };
  for (const auto& [path, content] : files_) {
    std::string temporary = path + suffix;
    std::string reason;
    if (!WriteFile(temporary, content, &reason)) {
      // The failed file is not in written yet, but may exist in part.
      std::remove(temporary.c_str());
      removeWritten();
      *error = path + ": cannot write the report: " + reason;
      return false;
    }
    written.push_back(temporary);
  }
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (std::rename(written[i].c_str(), files_[i].first.c_str()) != 0) {
      *error = files_[i].first + ": cannot write the report: " + std::strerror(errno);
      // Starts at i because the earlier temporaries have already been renamed.
      for (std::size_t j = i; j < written.size(); ++j) std::remove(written[j].c_str());
      return false;
    }
  }
  return true;
}

}  // namespace vrcov
