#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The text after case of a Java label: a pattern or null keeps the switch
// as it is; a constant never does.
TEST(JavaCaseLabel, PatternOrNull) {
  struct Case {
    const char* labels;
    bool pattern;
  };
  const Case cases[] = {
      {" String s ", true},
      {" final String s", true},
      {" List<String> l", true},
      {" int[] a", true},
      {" Point(int x, int y)", true},
      {" String s when s.isEmpty()", true},
      {" null", true},
      {" null, default", true},
      {" A, B", false},                    // two constants
      {" Color.RED", false},
      {" 1, 2 ", false},
      {" -1", false},
      {" \"a b\", \"c\"", false},      // words inside a literal
      {" 'x'", false},
      {" A /* the one */", false},         // words inside a comment
      {" (1 + 2)", false},
      {" MAX - 1", false},
      {" nullable", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Engine::IsPatternLabel(c.labels), c.pattern) << c.labels;
  }
}

// case 1, 2 ->   splits at the commas outside brackets, literals and comments.
TEST(JavaCaseLabel, SplitAtTopLevelCommas) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(Engine::SplitCaseLabels(" 1, 2 "), (Parts{" 1", " 2 "}));
  EXPECT_EQ(Engine::SplitCaseLabels(" \"a,b\", ','"), (Parts{" \"a,b\"", " ','"}));
  EXPECT_EQ(Engine::SplitCaseLabels(" A /* x, y */"), (Parts{" A /* x, y */"}));
}

}  // namespace
}  // namespace vrinst
