/*
 * Copies successive chunks from a file or string into the caller's buffer, returning 0 once
 * exhausted.
 */
#include "lexer/input_source.h"

#include <algorithm>
#include <cstring>

namespace vrinst {

long FileInput::Read(char* buffer, std::size_t size) {
  std::size_t n = std::fread(buffer, 1, size, file_);
  // Bytes read before an error are still delivered; -1 is returned only when none arrived.
  if (n == 0 && std::ferror(file_)) return -1;
  return static_cast<long>(n);
}

long StringInput::Read(char* buffer, std::size_t size) {
  std::size_t n = std::min(size, text_.size() - position_);
  std::memcpy(buffer, text_.data() + position_, n);
  position_ += n;
  return static_cast<long>(n);
}

}  // namespace vrinst
