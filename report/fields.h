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

/// Reads a regular file line by line (LF ends a line; a last line without
/// one is a line too), holding no more than the line being read; it refuses
/// the files ReadWholeFile refuses, and reads no more than the size a file
/// had when it was opened.
class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// False with the reason in `error`.
  bool Open(const std::string& path, std::string* error);
  /// The next line, without its LF, valid until the next call; false at the
  /// end and on a read error (then Error() is not empty).
  bool Next(std::string_view* line);
  const std::string& Error() const { return error_; }
  /// The file's size when it was opened.
  std::uint64_t Size() const { return size_; }
  /// The bytes of the lines given so far, their LFs included.
  std::uint64_t Consumed() const { return consumed_; }

 private:
  static constexpr std::size_t CHUNK = 1 << 16;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t read_ = 0;
  std::uint64_t consumed_ = 0;
  std::string buffer_;
  std::size_t start_ = 0;  // the first byte of buffer_ not given yet
  std::string error_;
};

}  // namespace vrcov
