// The seam through which the ignore-code matcher and the alias expander see
// identifiers before anybody else: the token reader offers every identifier
// to its hooks in a fixed order, and the first that takes it decides the
// token.  The lexer knows only this interface, not the hooks.
#pragma once

#include <string>

namespace vrinst {

class IdentifierHook {
 public:
  virtual ~IdentifierHook() = default;

  /// False, with nothing read and `text` unchanged, when the identifier in
  /// `text` is not the hook's.  Otherwise the hook may read on (through the
  /// token reader and the scanner), write and give text back; it returns true
  /// with `code` and `text` set to the token that stands for what it took.
  virtual bool TakeIdentifier(std::string& text, int& code) = 0;
};

}  // namespace vrinst
