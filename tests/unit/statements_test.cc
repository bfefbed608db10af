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

// A Java loop condition that no constant expression can be: the loop it
// heads completes normally.
TEST(JavaLoopCondition, CannotBeConstant) {
  struct Case {
    const char* condition;
    bool cannot;
  };
  const Case cases[] = {
      {"it.hasNext()", true},
      {"i < s.length ()", true},
      {"a[i] > 0", true},
      {"i++ < 3", true},
      {"--n > 0", true},
      {"(line = r.readLine()) != null", true},
      {"(n += 2) < 9", true},
      {"(m <<= 1) != 0", true},
      {"new int[] {1}.length > 0", true},
      {"o instanceof String", true},
      {"true", false},                  // a constant
      {"1 == 1", false},
      {"RUNNING", false},               // may name a constant
      {"i < n", false},                 // names only: each may be a constant
      {"Config.DEBUG && x >= 0", false},
      {"(int) (X) <= 2 || y != 3", false},
      {"s == \"f(x)\"", false},          // a call in a literal is none
      {"c == '('", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Engine::CannotBeConstant(c.condition), c.cannot) << c.condition;
  }
}

}  // namespace
}  // namespace vrinst
