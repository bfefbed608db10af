// The token reader: the one way tokens reach the engine and the alias
// expander.  It offers identifiers to its hooks (the ignore-code matcher and
// the alias expander, seen through lexer/identifier_hook.h) and gives text
// back to the scanner for re-reading.  It keeps no state of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lexer/identifier_hook.h"
#include "lexer/scanner.h"

namespace vrinst {

class TokenReader {
 public:
  explicit TokenReader(Scanner& scanner) : scanner_(scanner) {}

  /// Hooks are optional: absent when the run has no ignore rules or no alias
  /// table.  An identifier is offered to the ignore hook first.
  void SetHooks(IdentifierHook* ignore, IdentifierHook* alias) {
    ignore_ = ignore;
    alias_ = alias;
  }

  Scanner& scanner() { return scanner_; }

  /// Returns the next token's code and sets `text` to its text.
  int NextToken(std::string& text);
  /// Gives `text` back to the input; counters are not changed.
  void RollBack(std::string_view text);
  /// Returns the first token that is not white space (319); `whiteSpace`
  /// receives the texts of the 319 tokens before it.
  int SkipWhiteSpace(std::string& whiteSpace, std::string& text);
  /// Reads up to the first token with code `stopToken` or the end of input;
  /// `collected` gets the texts before it, `text` the stop token's text.
  int ReadUntilToken(std::string& collected, int stopToken, std::string& text);
  /// Reads a parenthesised group into its tokens (outer parentheses dropped).
  bool ReadParenGroup(std::string& whiteSpace, std::vector<std::string>& tokens);
  /// Cuts a token list at top-level commas.
  static bool SplitArguments(const std::vector<std::string>& tokens, std::vector<std::string>& arguments);
  /// True, with the statement text, when a Java body starts with super(...) or this(...).
  bool ReadConstructorCall(std::string& text);

 private:
  Scanner& scanner_;
  IdentifierHook* ignore_ = nullptr;
  IdentifierHook* alias_ = nullptr;
};

}  // namespace vrinst
