// The alias file (table of correspondence): user macros that stand for a
// keyword or a function header.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrinst {

/// Codes of the 16 construct keywords of the alias file.
enum AliasKeyword : int {
  ALIAS_OPEN_BRACE = 0,      // "{"
  ALIAS_CLOSE_BRACE = 1,     // "}"
  ALIAS_FUNCTION_BRACE = 2,  // "function{"
  ALIAS_FUNCTION = 3,        // "function"
  ALIAS_SEMICOLON = 4,       // ";"
  ALIAS_FOR = 5,             // "for"
  ALIAS_WHILE = 6,           // "while"
  ALIAS_IF = 7,              // "if"
  ALIAS_SWITCH_BRACE = 8,    // "switch{"
  ALIAS_SWITCH = 9,          // "switch"
  ALIAS_CASE_COLON = 10,     // "case:"
  ALIAS_CASE = 11,           // "case"
  ALIAS_DEFAULT_COLON = 12,  // "default:"
  ALIAS_DEFAULT = 13,        // "default"
  ALIAS_CATCH_BRACE = 14,    // "catch{"
  ALIAS_CATCH = 15,          // "catch"
};

struct AliasEntry {
  std::vector<std::string> parameters;  // "$$" marks the argument used; "##" for empty parentheses
  int keyword = 0;
};

class CTableOfCorrespondence {
 public:
  explicit CTableOfCorrespondence(const std::string& fileName);
  virtual ~CTableOfCorrespondence() = default;

  /// 0 loaded, 1 no alias, 2 cannot be opened, 3 a line is in error.
  int Status() const { return status_; }
  /// The text and number of the bad line after status 3.
  const std::string& ErrorLine() const { return errorLine_; }
  int ErrorLineNumber() const { return lineCount_; }
  const AliasEntry* FindAlias(const std::string& name) const;

 private:
  void LoadAliasFile();
  bool ParseAliasLine(const std::string& line);

  int status_ = 0;
  std::map<std::string, AliasEntry> aliases_;
  // The first bytes of the names (index 256: the empty name), so that most
  // identifiers are turned away without a search.
  std::array<bool, 257> firstBytes_{};
  std::string fileName_;
  std::string errorLine_;
  int lineCount_ = 0;
};

std::unique_ptr<CTableOfCorrespondence> GetAliasTable(const std::string& fileName);

/// Cuts `text` at every character of `separators`; a separator right after a
/// backslash does not cut (the backslash stays).  Pieces are trimmed of
/// blanks, tabs and newlines.
std::vector<std::string> SplitFields(const std::string& text, const std::string& separators);

/// The keyword table: code of a construct keyword, or -1.
int KeywordCode(const std::string& keyword);

}  // namespace vrinst
