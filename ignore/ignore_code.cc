#include "ignore/ignore_code.h"

#include <cstdio>

#include "base/line_pieces.h"
#include "base/text_utils.h"

namespace vrinst {

namespace {

// The padding removed around the patterns.  A carriage return counts, so that
// an ignore-code file saved with CRLF line ends loads like any other.
constexpr const char* PATTERN_PADDING = " \t\n\r";

std::string TrimRight(const std::string& text) {
  std::size_t last = text.find_last_not_of(PATTERN_PADDING);
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

}  // namespace

CIgnoreCode::CIgnoreCode(const std::string& fileName, Diagnostics& diagnostics)
    : identifierCharacters_("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") {
  Load(fileName, diagnostics);
}

void CIgnoreCode::Load(const std::string& fileName, Diagnostics& diagnostics) {
  std::FILE* file = std::fopen(fileName.c_str(), "r");
  if (file == nullptr) {
    diagnostics.ReportMessage(SEVERITY_ERROR, 1056, "", NO_LINE,
                              "Could not open for reading ignore-code file " + fileName);
    return;
  }
  std::string piece;
  int lineNumber = 0;
  bool previousWasCut = false;
  while (ReadLinePiece(file, piece)) {
    ++lineNumber;
    bool cut = piece.size() == LINE_PIECE_LENGTH && piece.back() != '\n';
    // A piece is read as a C string would be: it ends at its first zero byte.
    std::size_t nul = piece.find('\0');
    if (nul != std::string::npos) piece.resize(nul);
    // The newline that ends a line of exactly LINE_PIECE_LENGTH characters comes
    // as a piece of its own; it is no blank line of the file.
    bool terminatorOfCutLine = previousWasCut && piece == "\n";
    previousWasCut = cut;
    if (piece.empty() || terminatorOfCutLine) continue;
    if (!ParseLine(piece)) {
      diagnostics.ReportMessage(SEVERITY_ERROR, 1057, "", NO_LINE,
                                "Error occured while processing ignore-code file:" + fileName + "(" +
                                    std::to_string(lineNumber) + ").");
    }
  }
  std::fclose(file);
}

const std::vector<IgnoreRule>* CIgnoreCode::RulesFor(const std::string& identifier) const {
  auto it = rules_.find(identifier);
  return it == rules_.end() ? nullptr : &it->second;
}

bool CIgnoreCode::ParseLine(const std::string& line) {
  std::size_t keyStart = line.find_first_of(identifierCharacters_);
  if (keyStart == std::string::npos) return false;
  std::size_t keyEnd = line.find_first_not_of(identifierCharacters_, keyStart);
  if (keyEnd == std::string::npos) keyEnd = line.size();

  // The key exists from here on, even when the rest of the line says nothing.
  std::vector<IgnoreRule>& list = rules_[line.substr(keyStart, keyEnd - keyStart)];

  IgnoreRule rule;
  std::string rest = line.substr(keyEnd);
  std::size_t separator = rest.find("-->");
  if (separator != std::string::npos) {
    rule.leadPattern = TrimRight(rest.substr(0, separator));
    rule.endPattern = Trim(rest.substr(separator + 3), PATTERN_PADDING);
    rule.untilEndOfLine = rule.endPattern.find('$') != std::string::npos;
  }
  list.push_back(std::move(rule));
  return true;
}

std::unique_ptr<CIgnoreCode> GetIgnoreCode(const std::string& fileName, Diagnostics& diagnostics) {
  return std::make_unique<CIgnoreCode>(fileName, diagnostics);
}

}  // namespace vrinst
