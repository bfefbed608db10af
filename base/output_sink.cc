#include "base/output_sink.h"

#include <cerrno>
#include <cstring>

namespace vrinst {

FileOutput::~FileOutput() {
  if (!file_) return;
  Flush();
  std::fclose(file_);
}

bool FileOutput::Open(const std::string& path) {
  firstErrno_ = 0;
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

namespace {
constexpr std::size_t kFlushSize = 64 * 1024;
}  // namespace

void FileOutput::Write(std::string_view text) {
  if (!file_) return;
  buffer_.append(text);
  if (buffer_.size() >= kFlushSize) Flush();
}

void FileOutput::Flush() {
  if (buffer_.empty()) return;
  errno = 0;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() && firstErrno_ == 0) {
    firstErrno_ = errno != 0 ? errno : EIO;
  }
  buffer_.clear();
}

bool FileOutput::Close(std::string& error) {
  if (!file_) return true;
  Flush();
  errno = 0;
  if (std::fflush(file_) != 0 && firstErrno_ == 0) firstErrno_ = errno != 0 ? errno : EIO;
  if (std::ferror(file_) && firstErrno_ == 0) firstErrno_ = EIO;
  errno = 0;
  if (std::fclose(file_) != 0 && firstErrno_ == 0) firstErrno_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (firstErrno_ == 0) return true;
  error = std::strerror(firstErrno_);
  return false;
}

}  // namespace vrinst
