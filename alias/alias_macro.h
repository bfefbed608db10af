// Instruments calls of alias macros like the constructs they stand for.
#pragma once

#include <string>

#include "alias/alias_table.h"

namespace vrinst {

class Engine;

class AliasExpander {
 public:
  AliasExpander(const CTableOfCorrespondence& table, Engine& engine) : table_(table), engine_(engine) {}

  /// aliasExpansionEnabled: cleared while a macro's arguments are read.
  bool Enabled() const { return aliasExpansionEnabled_; }
  const AliasEntry* FindAlias(const std::string& name) const { return table_.FindAlias(name); }

  /// `text` holds the macro name on entry and the returned token's text on return.
  int ExpandAliasMacro(const AliasEntry& entry, std::string& text);

 private:
  const CTableOfCorrespondence& table_;
  Engine& engine_;
  bool aliasExpansionEnabled_ = true;
};

}  // namespace vrinst
