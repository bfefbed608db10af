// Instruments calls of alias macros like the constructs they stand for.
#pragma once

#include <string>
#include <vector>

#include "alias/alias_table.h"
#include "lexer/identifier_hook.h"
#include "lexer/scanner.h"

namespace vrinst {

class Engine;

class AliasExpander : public IdentifierHook {
 public:
  AliasExpander(const CTableOfCorrespondence& table, Engine& engine) : table_(table), engine_(engine) {}

  /// aliasExpansionEnabled: cleared while a macro's arguments are read.
  bool Enabled() const { return aliasExpansionEnabled_; }
  const AliasEntry* FindAlias(const std::string& name) const { return table_.FindAlias(name); }

  /// `text` holds the macro name on entry and the returned token's text on return.
  int ExpandAliasMacro(const AliasEntry& entry, std::string& text);

  /// Takes a macro name of the table while expansion is enabled.
  bool TakeIdentifier(std::string& text, int& code) override {
    if (!Enabled()) return false;
    const AliasEntry* entry = FindAlias(text);
    if (entry == nullptr) return false;
    code = ExpandAliasMacro(*entry, text);
    return true;
  }

 private:
  /// What one expansion has read and built so far.
  struct Call {
    Call(const AliasEntry& entry, const std::string& name, ScanSnapshot snapshot, const std::string& indent)
        : entry(entry), name(name), snapshot(snapshot), indent(indent) {}
    const AliasEntry& entry;
    std::string name;
    ScanSnapshot snapshot;
    std::string indent;                  // lineIndent when the macro name had been read
    bool hasArguments = false;
    std::string whiteSpace;              // between the name and "("
    std::vector<std::string> tokens;     // inside the parentheses
    std::vector<std::string> arguments;  // tokens cut at top-level commas
    std::string callText;                // text after the name in the returned token
  };

  int Expand(Call& call, std::string& text);
  int ReadArguments(Call& call);
  int ExpandBraceOrSemicolon(Call& call, std::string& text);
  int ExpandFunction(Call& call, std::string& text);
  int ExpandCondition(Call& call, std::string& text);
  int ExpandSwitch(Call& call, std::string& text);
  int ExpandLabel(Call& call, std::string& text);
  int ExpandCatch(Call& call, std::string& text);

  /// Reads the blanks and the token that must end the call (a brace or a
  /// colon).  False, after the call has been given back, when it is missing.
  bool ReadClosingMark(Call& call, int mark);
  /// The call was not what its alias needs: counters back, message, the text
  /// read since the name given back; the name goes on as an identifier.
  int GiveBack(Call& call, int message, const std::string& messageText, const std::string& readText);

  void RestoreSnapshot(const Call& call);
  void ReportError(const Call& call, int number, const std::string& text);
  /// The argument at the last "$$" parameter, or empty.
  static std::string MarkedArgument(const Call& call);
  /// "(" + arguments joined with "," + ")": the list as written.
  static std::string ArgumentList(const Call& call);

  const CTableOfCorrespondence& table_;
  Engine& engine_;
  bool aliasExpansionEnabled_ = true;
  bool readingHeadTail_ = false;  // a function form reads up to its body's brace
};

}  // namespace vrinst
