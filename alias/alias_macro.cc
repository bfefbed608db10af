#include "alias/alias_macro.h"

#include "engine/engine.h"

namespace vrinst {

int AliasExpander::ExpandAliasMacro(const AliasEntry&, std::string&) { return 318; }

}  // namespace vrinst
