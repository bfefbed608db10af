// Byte sources for the scanner: an open file or a string (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vrinst {

class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Reads up to `size` bytes into `buffer`.  Returns the count read, 0 at the
  /// end of the input, -1 on a read error.
  virtual long Read(char* buffer, std::size_t size) = 0;
};

/// Reads an already opened stdio file; does not close it.
class FileInput : public InputSource {
 public:
  explicit FileInput(std::FILE* file) : file_(file) {}
  long Read(char* buffer, std::size_t size) override;

 private:
  std::FILE* file_;
};

/// Reads the bytes of a string.
class StringInput : public InputSource {
 public:
  explicit StringInput(std::string text) : text_(std::move(text)) {}
  long Read(char* buffer, std::size_t size) override;

 private:
  std::string text_;
  std::size_t position_ = 0;
};

}  // namespace vrinst
