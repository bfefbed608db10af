/*
 * Checks the string helpers on small literal inputs, edge cases such as empty text included.
 */
#include "base/text_utils.h"

#include <gtest/gtest.h>

namespace vrinst {
namespace {

TEST(TextUtils, TrimStripAndRemove) {
  EXPECT_EQ(Trim("\n\t f \n", "\n\t "), "f");
  EXPECT_EQ(Trim("   ", " "), "");
  // The line feed ending a line comment is removed with it.
  EXPECT_EQ(StripComments("a/* x */b// y\nc"), "abc");
  // The opening star cannot also close the comment.
  EXPECT_EQ(StripComments("a/*/ b */c"), "ac");
  EXPECT_EQ(RemoveNewlines("a\nb\r\nc"), "abc");
  EXPECT_EQ(Join({"A", "B", "C"}, "::"), "A::B::C");
  EXPECT_EQ(Join({}, "::"), "");
  EXPECT_FALSE(HasNonBlank(" \t\n"));
  EXPECT_TRUE(HasNonBlank(" x "));
}

TEST(TextUtils, TrueLiterals) {
  for (const char* text : {"1", " (1) ", "true", "0x1L", "2u", "((7))", "1 /* ever */"})
    EXPECT_TRUE(IsTrueLiteral(text)) << text;
  // Constant expressions such as 1 == 1 are not evaluated, so they are rejected.
  for (const char* text : {"0", "0x0", "false", "", "1 == 1", "n", "1 + 1", "TRUE", "0u"})
    EXPECT_FALSE(IsTrueLiteral(text)) << text;
}

}  // namespace
}  // namespace vrinst
