// The coverage files are lines of TAB-separated fields; text fields escape
// the backslash, TAB, LF and CR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrcov {

/// Splits `line` at every TAB.
std::vector<std::string_view> SplitFields(std::string_view line);
/// Splits `text` into lines at LF; a last LF ends the last line.
std::vector<std::string_view> SplitLines(std::string_view text);

/// Decodes `\\`, `\t`, `\n` and `\r`; false on any other escape.
bool Unescape(std::string_view field, std::string* out);
/// Parses a plain decimal integer (a leading '-' only when `allowNegative`).
bool ParseInt(std::string_view field, bool allowNegative, long long* out);
bool ParseUnsigned(std::string_view field, std::uint64_t* out);
/// True for exactly 16 lowercase hex digits.
bool IsIdentity(std::string_view field);
/// The checksums of the coverage files' identities and digests: CRC-32 and
/// Adler-32 of bytes, added piece by piece, read as 16 lowercase hex digits.
class Checksums {
 public:
  void Add(std::string_view bytes);
  std::string Hex() const;

 private:
  std::uint32_t crc_ = 0;
  std::uint32_t adler_ = 1;
};

/// Reads a whole regular file (never more than its size when it was
/// opened); false with the reason in `error`, also for a directory, a FIFO
/// or a device.
bool ReadWholeFile(const std::string& path, std::string* text, std::string* error);

}  // namespace vrcov
