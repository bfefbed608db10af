/*
 * Loads a text file of `NAME(parameters) | keyword` lines into a map once, in the constructor, and
 * then answers lookups from it. Each line is cut at the bar, its left side again at the
 * parentheses and commas, and its right side becomes a code. A failed load shows only in the
 * status; lookups then find nothing.
 */
#include "alias/alias_table.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/line_pieces.h"
#include "base/text_utils.h"

namespace vrinst {

namespace {

// The blanks removed around lines and fields.  A carriage return counts as a
// blank, so that an alias file saved with CRLF line ends loads like any other.
constexpr std::string_view kBlanks = " \t\n\r";

constexpr std::array<std::pair<std::string_view, int>, 16> kKeywordCodes{{
    {"{", ALIAS_OPEN_BRACE},
    {"}", ALIAS_CLOSE_BRACE},
    {"function{", ALIAS_FUNCTION_BRACE},
    {"function", ALIAS_FUNCTION},
    {";", ALIAS_SEMICOLON},
    {"for", ALIAS_FOR},
    {"while", ALIAS_WHILE},
    {"if", ALIAS_IF},
    {"switch{", ALIAS_SWITCH_BRACE},
    {"switch", ALIAS_SWITCH},
    {"case:", ALIAS_CASE_COLON},
    {"case", ALIAS_CASE},
    {"default:", ALIAS_DEFAULT_COLON},
    {"default", ALIAS_DEFAULT},
    {"catch{", ALIAS_CATCH_BRACE},
    {"catch", ALIAS_CATCH},
}};

}  // namespace

CTableOfCorrespondence::CTableOfCorrespondence(const std::string& fileName) : fileName_(fileName) {
  LoadAliasFile();
}

const AliasEntry* CTableOfCorrespondence::FindAlias(const std::string& name) const {
  // The cast keeps a byte above 127 from becoming a negative index where char is signed.
  if (!firstBytes_[name.empty() ? 256 : static_cast<unsigned char>(name[0])]) return nullptr;
  auto it = aliases_.find(name);
  return it == aliases_.end() ? nullptr : &it->second;
}

void CTableOfCorrespondence::LoadAliasFile() {
  std::FILE* file = std::fopen(fileName_.c_str(), "rb");
  if (file == nullptr) {
    status_ = 2;
    return;
  }
  std::string piece;
  while (ReadLinePiece(file, piece)) {
    // Counted before blank and comment lines are skipped, so after a bad line this is its position
    // in the file.
    ++lineCount_;
    std::string line = Trim(piece, kBlanks);
    if (line.empty() || line.starts_with("//")) continue;
    if (!ParseAliasLine(line)) {
      std::fclose(file);
      // Nothing of a file with a bad line is used.
      aliases_.clear();
      // The marks in firstBytes_ may stay: they only lead to a search of the empty map.
      return;
    }
  }
  std::fclose(file);
  if (aliases_.empty()) status_ = 1;
}

// NAME(param, $$, ...) | keyword
bool CTableOfCorrespondence::ParseAliasLine(const std::string& line) {
  auto fail = [&] {
    status_ = 3;
    errorLine_ = line;
    return false;
  };
  std::vector<std::string> sides = SplitFields(line, "|");
  if (sides.size() != 2 || sides[0].empty() || sides[1].empty()) return fail();

  std::vector<std::string> macro = SplitFields(sides[0], "()");
  std::string name = macro.empty() ? std::string() : macro[0];
  std::string parameterText;
  // `STOP()` splits into "STOP" and "", and the "##" keeps its parameter list non-empty, so the
  // expander still reads the parentheses; a bare `STOP` gets no parameters.
  if (macro.size() > 1) parameterText = macro[1].empty() ? std::string("##") : macro[1];

  int code = KeywordCode(sides[1]);
  if (code < 0) return fail();

  AliasEntry entry;
  entry.parameters = SplitFields(parameterText, ",");
  entry.keyword = code;
  // A name defined twice keeps the later definition.
  aliases_[name] = std::move(entry);
  firstBytes_[name.empty() ? 256 : static_cast<unsigned char>(name[0])] = true;
  return true;
}

std::unique_ptr<CTableOfCorrespondence> GetAliasTable(const std::string& fileName) {
  return std::make_unique<CTableOfCorrespondence>(fileName);
}

// Empty pieces between separators are kept: "a,,b" gives "a", "" and "b", while "a," gives only
// "a" and an empty text gives no piece.
std::vector<std::string> SplitFields(const std::string& text, const std::string& separators) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (separators.find(c) == std::string::npos) {
      piece += c;
      continue;
    }
    // An escaped separator stays in the piece, unless nothing follows it.
    if (!piece.empty() && piece.back() == '\\' && i + 1 < text.size()) {
      piece += c;
      continue;
    }
    pieces.push_back(Trim(piece, kBlanks));
    piece.clear();
  }
  // A separator at the very end leaves nothing to take.
  if (!piece.empty()) pieces.push_back(Trim(piece, kBlanks));
  return pieces;
}

// The whole word must match, case included, so `function` and `function{` stay apart.
int KeywordCode(const std::string& keyword) {
  for (const auto& [word, code] : kKeywordCodes) {
    if (word == keyword) return code;
  }
  return -1;
}

}  // namespace vrinst
