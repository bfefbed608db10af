/*
 * Holds the low-level reading steps for the coverage files: loading bytes, cutting them into lines
 * and fields, and decoding single fields. The splitters return views into the caller's text, which
 * must outlive them, while Unescape and ReadWholeFile fill strings of their own.
 */
#include "report/fields.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

bool ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  std::error_code ec;
  // Tested first because some systems let fopen open a directory and fail only on reading. A
  // missing path passes on to fopen, whose errno gives the reason.
  if (std::filesystem::is_directory(path, ec)) {
    *error = "is a directory";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  text->clear();
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
  // fread returns 0 both at the end and on an error, so ferror decides; errno is saved before
  // fclose can change it.
  bool failed = std::ferror(file) != 0;
  int savedErrno = errno;
  std::fclose(file);
  if (failed) {
    *error = std::strerror(savedErrno);
    return false;
  }
  return true;
}

}  // namespace vrcov
