/*
 * Pins down how the string helpers treat blanks, comments and newlines, using small inputs.
 */
#include "base/text_utils.h"

#include <gtest/gtest.h>

namespace vrinst {
namespace {

TEST(TextUtils, TrimStripAndRemove) {
  EXPECT_EQ(Trim("\n\t f \n", "\n\t "), "f");
  EXPECT_EQ(Trim("   ", " "), "");
  EXPECT_EQ(StripComments("a/* x */b// y\nc"), "abc");
  EXPECT_EQ(StripComments("a/*/ b */c"), "ac");
  EXPECT_EQ(RemoveNewlines("a\nb\r\nc"), "abc");
  EXPECT_EQ(Join({"A", "B", "C"}, "::"), "A::B::C");
  EXPECT_EQ(Join({}, "::"), "");
  EXPECT_FALSE(HasNonBlank(" \t\n"));
  EXPECT_TRUE(HasNonBlank(" x "));
}

}  // namespace
}  // namespace vrinst
