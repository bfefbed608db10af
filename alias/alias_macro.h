// Recognises calls of alias macros: each is read with its argument list and
// handed to the engine as one typed token (lexer/alias_call.h) that names
// the construct the macro hides; the engine instruments it.
#pragma once

#include <string>
#include <vector>

#include "alias/alias_table.h"
#include "base/diagnostics.h"
#include "lexer/alias_call.h"
#include "lexer/identifier_hook.h"
#include "lexer/scanner.h"
#include "lexer/token_reader.h"

namespace vrinst {

class AliasExpander : public IdentifierHook {
 public:
  AliasExpander(const CTableOfCorrespondence& table, TokenReader& reader, AliasCallClient& client,
                Diagnostics& diagnostics, const std::string& inputPath)
      : table_(table),
        reader_(reader),
        scan_(reader.scanner().state),
        client_(client),
        diagnostics_(diagnostics),
        inputPath_(inputPath) {}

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
  /// What one expansion has read so far.
  struct Read {
    Read(const AliasEntry& entry, ScanSnapshot snapshot) : entry(entry), snapshot(snapshot) {}
    const AliasEntry& entry;
    ScanSnapshot snapshot;
    AliasCall call;                      // callText grows as the call is read
    bool hasArguments = false;
    std::vector<std::string> tokens;     // inside the parentheses
  };

  int Expand(Read& read, std::string& text);
  int ReadArguments(Read& read);
  int ExpandBraceOrSemicolon(Read& read, std::string& text);
  /// "function": reads on to the body's brace.  False, with the code of the
  /// token to return in `code`, when the call is a declaration or was given
  /// back.
  bool ReadHeadTail(Read& read, std::string& text, int& code);

  /// Reads the blanks and the token that must end the call (a brace or a
  /// colon).  False, after the call has been given back, when it is missing.
  bool ReadClosingMark(Read& read, int mark);
  /// The call was not what its alias needs: counters back, message, the text
  /// read since the name given back; the name goes on as an identifier.
  int GiveBack(Read& read, int message, const std::string& messageText, const std::string& readText);

  void RestoreSnapshot(const Read& read);
  void ReportError(const Read& read, int number, const std::string& text);

  const CTableOfCorrespondence& table_;
  TokenReader& reader_;
  ScannerState& scan_;
  AliasCallClient& client_;
  Diagnostics& diagnostics_;
  const std::string& inputPath_;
  bool aliasExpansionEnabled_ = true;
  bool readingHeadTail_ = false;  // a function form reads up to its body's brace
};

}  // namespace vrinst
