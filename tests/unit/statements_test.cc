#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"

namespace vrinst {
namespace {

// The header text of a for loop, as read between its parentheses.
TEST(RangeForHeader, TopLevelColonOutsideScopeOperators) {
  struct Case {
    const char* header;
    bool range;
  };
  const Case cases[] = {
      {"auto& x : items", true},
      {"const auto &[k, v] : m", true},
      {"std::size_t i : ids", true},
      {"auto x : std::vector<int>{1, 2}", true},
      {"auto c : \"a;b\"", true},
      {"x :: v", false},             // two ':' tokens forming a scope operator
      {"f(a ? b : c)", false},       // colon nested in parentheses
      {"x[a ? b : c]", false},
      {"auto x <: 0 : 1 :> ", false},  // digraph brackets
      {"int i = 0; i < n; i++", false},
      {"auto c : v; ", false},       // a semicolon makes it a classic header
      {"c = ':' ", false},           // colon in a character literal
      {"x /* a : b */", false},
      {"x // a : b\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Engine::IsRangeForHeader(c.header), c.range) << c.header;
  }
}

}  // namespace
}  // namespace vrinst
