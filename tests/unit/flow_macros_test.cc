#include "engine/flow_macros.h"

#include <gtest/gtest.h>

namespace vrinst {
namespace {

// How each definition changes the paths of its callers.
TEST(FlowMacrosTest, DefinitionsAreToldByTheirBodies) {
  struct Case {
    const char* directive;
    const char* name;
    int flow;
  };
  const Case cases[] = {
      {"#define NEED(n) \\\n  if (left < (n)) \\\n    return -1\n", "NEED", FlowMacros::kLeaves},
      {"define NEXT continue\n", "NEXT", FlowMacros::kLeaves},
      {"# define FAIL(x) goto x\n", "FAIL", FlowMacros::kJumps},
      {"#define DIGITS(v) case '0': case '1': v = 1; break;\n", "DIGITS",
       FlowMacros::kLabels | FlowMacros::kJumps},
      {"#define OTHER default : x = 0;\n", "OTHER", FlowMacros::kLabels},
      // The break of a loop of its own, words in literals and comments, a
      // name that only begins with a keyword: no change.
      {"#define SUM(t) do { for (;;) { if (t) break; } } while (0)\n", "SUM", 0},
      {"#define SAY(x) puts(\"return\" 'case') /* goto */\n", "SAY", 0},
      {"#define RET_VAL(x) returned(x) + 0x1return\n", "RET_VAL", 0},
  };
  for (const Case& c : cases) {
    FlowMacros macros;
    macros.NoteDirective(c.directive);
    EXPECT_EQ(macros.FlowOf(c.name), c.flow) << c.directive;
  }
}

TEST(FlowMacrosTest, AMacroCallingOneTakesItsFlowUntilUndefined) {
  FlowMacros macros;
  macros.NoteDirective("#define NEED(n) if (n) return 1\n");
  macros.NoteDirective("#define NEED2(a, b) NEED(a); NEED(b)\n");
  EXPECT_EQ(macros.FlowOf("NEED2"), FlowMacros::kLeaves);
  macros.NoteDirective("#undef NEED\n");
  EXPECT_EQ(macros.FlowOf("NEED"), 0);
  macros.NoteDirective("#define NEED(n) check(n)\n");
  EXPECT_EQ(macros.FlowOf("NEED"), 0);
  macros.NoteDirective("#include \"return.h\"\n");
  EXPECT_EQ(macros.FlowOf("return"), 0);
}

}  // namespace
}  // namespace vrinst
