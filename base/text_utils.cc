/*
 * Scans each text from the left or from its ends and returns new strings or a yes/no answer, so no
 * result refers to the caller's buffer. The test for a true literal builds on the comment remover;
 * the other functions stand alone.
 */
#include "base/text_utils.h"

namespace vrinst {

std::string Trim(std::string_view text, std::string_view set) {
  std::size_t begin = text.find_first_not_of(set);
  // A text that is empty or holds nothing outside the set gives an empty string.
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(set);
  return std::string(text.substr(begin, end - begin + 1));
}

std::string StripComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      std::size_t end = text.find('\n', i + 2);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string RemoveNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\n' && c != '\r') out += c;
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined.append(separator);
    joined.append(parts[i]);
  }
  return joined;
}

bool HasNonBlank(std::string_view text) { return text.find_first_not_of("\n \t") != std::string_view::npos; }

bool IsTrueLiteral(std::string_view text) {
  std::string bare;
  for (char c : StripComments(text))
    if (c != '(' && c != ')' && c != ' ' && c != '\t' && c != '\n' && c != '\r') bare += c;
  if (bare == "true") return true;
  std::size_t end = bare.size();
  while (end > 0 && (bare[end - 1] == 'u' || bare[end - 1] == 'U' || bare[end - 1] == 'l' || bare[end - 1] == 'L')) --end;
  std::string_view digits(bare.data(), end);
  bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (hex) digits.remove_prefix(2);
  if (digits.empty()) return false;
  bool nonZero = false;
  for (char c : digits) {
    bool digit = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!digit) return false;
    // The scan goes on after a non-zero digit, since "1+x" shows only later that it is no number.
    if (c != '0') nonZero = true;
  }
  return nonZero;
}

}  // namespace vrinst
