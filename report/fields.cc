#include "report/fields.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace vrcov {

// The result has at least one element, so callers may read the first without a test: an empty line
// gives one empty field, and "a<TAB><TAB>b" gives three.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// Empty lines inside the text are kept, but empty text gives no lines. Only LF is cut off, so a CR
// before it stays in the line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool Unescape(std::string_view field, std::string* out) {
  out->clear();
  out->reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    // Steps onto the character after the backslash; a backslash at the very end has none and is
    // refused.
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': out->push_back('\\'); break;
      case 't': out->push_back('\t'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      default: return false;
    }
  }
  return true;
}

bool ParseInt(std::string_view field, bool allowNegative, long long* out) {
  std::string_view digits = field;
  if (allowNegative && !digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  if (digits.empty()) return false;
  // from_chars would take a minus sign itself, so this test is what enforces `allowNegative`. A
  // number too large for the type fails below through `ec`.
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), *out);
  return ec == std::errc() && end == field.data() + field.size();
}

bool ParseUnsigned(std::string_view field, std::uint64_t* out) {
  if (field.empty()) return false;
  for (char c : field)
    if (c < '0' || c > '9') return false;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), *out);
  return ec == std::errc() && end == field.data() + field.size();
}

bool IsIdentity(std::string_view field) {
  if (field.size() != 16) return false;
  for (char c : field)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

namespace {

// Why a file that is not a regular one is not read.
std::string NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  return "is not a regular file";
}

// CRC-32 (the polynomial of zlib and Tcl's zlib crc32), a table per byte.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

void Checksums::Add(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> TABLE = MakeCrcTable();
  std::uint32_t crc = ~crc_;
  std::uint32_t a = adler_ & 0xFFFF, b = adler_ >> 16;
  constexpr std::uint32_t MOD = 65521;
  std::size_t sinceModulo = 0;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    crc = TABLE[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    a += byte;
    b += a;
    // 5552 bytes are the most that keep b within 32 bits.
    if (++sinceModulo == 5552) {
      a %= MOD;
      b %= MOD;
      sinceModulo = 0;
    }
  }
  crc_ = ~crc;
  adler_ = ((b % MOD) << 16) | (a % MOD);
}

std::string Checksums::Hex() const {
  static const char DIGITS[] = "0123456789abcdef";
  std::string hex(16, '0');
  std::uint64_t value = (static_cast<std::uint64_t>(crc_) << 32) | adler_;
  for (int i = 15; i >= 0; --i, value >>= 4) hex[static_cast<std::size_t>(i)] = DIGITS[value & 15];
  return hex;
}

// Only a regular file is read, and no more of it than its size when it was
// opened: a device, a FIFO or a file that grows meanwhile can neither hang
// the run nor fill the memory.  The file is looked at before it is opened
// (opening a device may do something) and again once it is open (it may
// have been replaced in between); O_NONBLOCK keeps the open of a FIFO from
// waiting for a writer.  A file larger than the machine's memory (a sparse
// one, say) could only end the run for want of memory, after a long while of
// reading.  Gives the open descriptor and the size, or false with the reason.
bool OpenRegularFile(const std::string& path, int* fd, std::uint64_t* size, std::string* error) {
  struct stat before;
  if (stat(path.c_str(), &before) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(before.st_mode)) {
    *error = NotRegularReason(before.st_mode);
    return false;
  }
  *fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat opened;
  bool statted = fstat(*fd, &opened) == 0;
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (!statted || !S_ISREG(opened.st_mode)) {
    *error = statted ? NotRegularReason(opened.st_mode) : std::strerror(errno);
  } else if (pages > 0 && pageSize > 0 && opened.st_size / pageSize >= pages) {
    *error = "is too large to be read (" + std::to_string(opened.st_size) + " bytes, more than the memory of the machine)";
  } else {
    *size = static_cast<std::uint64_t>(opened.st_size);
    return true;
  }
  close(*fd);
  *fd = -1;
  return false;
}

// Reads up to `want` bytes at `to`; the count read (0 at the end), or -1.
ssize_t ReadSome(int fd, char* to, std::size_t want) {
  while (true) {
    ssize_t n = read(fd, to, want);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  int fd;
  std::uint64_t size;
  if (!OpenRegularFile(path, &fd, &size, error)) return false;
  text->assign(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ReadSome(fd, text->data() + got, static_cast<std::size_t>(size) - got);
    if (n < 0) {
      *error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;  // it shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  text->resize(got);
  return true;
}

LineReader::~LineReader() {
  if (fd_ >= 0) close(fd_);
}

bool LineReader::Open(const std::string& path, std::string* error) { return OpenRegularFile(path, &fd_, &size_, error); }

bool LineReader::Next(std::string_view* line) {
  while (true) {
    std::size_t end = buffer_.find('\n', start_);
    if (end != std::string::npos) {
      *line = std::string_view(buffer_).substr(start_, end - start_);
      consumed_ += end + 1 - start_;
      start_ = end + 1;
      return true;
    }
    // The rest of the buffer is the beginning of a line: more is read after it.
    buffer_.erase(0, start_);
    start_ = 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, size_ - read_));
    ssize_t n = 0;
    if (want > 0) {
      std::size_t old = buffer_.size();
      buffer_.resize(old + want);
      n = ReadSome(fd_, buffer_.data() + old, want);
      buffer_.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    }
    if (n < 0) {
      error_ = std::strerror(errno);
      return false;
    }
    if (n > 0) {
      read_ += static_cast<std::uint64_t>(n);
      continue;
    }
    // The end (or the file shrank): a last line without its line feed.
    if (buffer_.empty()) return false;
    *line = buffer_;
    consumed_ += buffer_.size();
    start_ = buffer_.size();
    return true;
  }
}

}  // namespace vrcov
