// Where instrumented text goes: the output file, or a string in tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vrinst {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::string_view text) = 0;
};

class StringOutput : public OutputSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

/// A buffered output file.  Write errors are remembered, not thrown; `Close`
/// reports the first failure of any write, flush or close.
class FileOutput : public OutputSink {
 public:
  FileOutput() = default;
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  ~FileOutput() override;

  /// Opens `path` for writing, truncating it.  Returns false with errno set.
  bool Open(const std::string& path);
  void Write(std::string_view text) override;
  /// Flushes and closes; false when anything failed, with the reason in `error`.
  bool Close(std::string& error);
  bool IsOpen() const { return file_ != nullptr; }

 private:
  void Flush();

  std::FILE* file_ = nullptr;
  int firstErrno_ = 0;
  // Tokens are short: they are gathered here and written in large pieces,
  // which spares a locked stdio call per token.
  std::string buffer_;
};

}  // namespace vrinst
