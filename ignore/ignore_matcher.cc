#include "ignore/ignore_matcher.h"

namespace vrinst {

int IgnoreMatcher::MatchIgnoreRule(std::string&) { return 318; }

}  // namespace vrinst
