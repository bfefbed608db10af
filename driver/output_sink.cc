/*
 * Writes text to a stdio file and remembers the first error. Write returns nothing, so a caller
 * learns of a failure only from Close.
 */
#include "driver/output_sink.h"

#include <cerrno>
#include <cstring>

namespace vrinst {

FileOutput::~FileOutput() {
  // Closes a file left open, but an error here is lost.
  if (file_) std::fclose(file_);
}

bool FileOutput::Open(const std::string& path) {
  firstErrno_ = 0;
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void FileOutput::Write(std::string_view text) {
  if (!file_ || text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() && firstErrno_ == 0) {
    // EIO fills in when errno was not set, since 0 means no error.
    firstErrno_ = errno != 0 ? errno : EIO;
  }
}

bool FileOutput::Close(std::string& error) {
  if (!file_) return true;
  errno = 0;
  if (std::fflush(file_) != 0 && firstErrno_ == 0) firstErrno_ = errno != 0 ? errno : EIO;
  if (std::ferror(file_) && firstErrno_ == 0) firstErrno_ = EIO;
  errno = 0;
  if (std::fclose(file_) != 0 && firstErrno_ == 0) firstErrno_ = errno != 0 ? errno : EIO;
  // Keeps the destructor from closing the file twice.
  file_ = nullptr;
  if (firstErrno_ == 0) return true;
  error = std::strerror(firstErrno_);
  return false;
}

}  // namespace vrinst
