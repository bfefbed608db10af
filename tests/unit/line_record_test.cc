/*
 * Replays the writing of a copy through a LineRecorder and checks the table that leads from lines
 * of the copy back to lines of the original. Record turns a list of steps into the recorder's
 * output, and the one test compares that with the expected runs. A run reads: first copy line,
 * number of lines, original line of the first, and 1 or 0 for whether the original line advances
 * with the copy's.
 */
#include "base/line_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrinst {
namespace {

// One step of a copy being written: copied text, added text, or the line
// the copied text that follows comes from.
struct Step {
  enum Kind { kCopied, kAdded, kAt } kind;
  std::string text;
  int line = 0;
};

// The text is taken after Finish, since the closing end line counts the lines of the whole copy.
std::string Record(const std::vector<Step>& steps) {
  StringOutput out;
  LineRecorder recorder(out);
  for (const Step& step : steps) {
    if (step.kind == Step::kCopied) recorder.Copied(step.text);
    if (step.kind == Step::kAdded) recorder.Added(step.text);
    if (step.kind == Step::kAt) recorder.At(step.line);
  }
  recorder.Finish();
  return out.text();
}

TEST(LineRecordTest, RunsNameTheOriginalLineOfEveryCopyLine) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* runs;  // the record without its first line
  };
  const Case cases[] = {
      {"copied lines follow each other", {{Step::kCopied, "a\nb\nc\n"}}, "1\t3\t1\t1\nend\t3\n"},
      {"added lines stand at the line they are written at",
       {{Step::kCopied, "a\n"}, {Step::kAdded, "p;\nq;\n"}, {Step::kCopied, "b\n"}},
       "1\t2\t1\t1\n3\t2\t2\t0\nend\t4\n"},
      {"a line holding text of several lines takes the first",
       {{Step::kCopied, "if (a"}, {Step::kAdded, " && p"}, {Step::kCopied, ") {"}, {Step::kAt, "", 3},
        {Step::kCopied, "x;\ny;\n"}},
       "1\t1\t1\t1\n2\t1\t4\t1\nend\t2\n"},
      {"a line break inside added text does not count as the original's",
       {{Step::kCopied, "return x;"}, {Step::kAdded, "\n}"}, {Step::kCopied, "\nz\n"}},
       "1\t2\t1\t0\n3\t1\t2\t1\nend\t3\n"},
      {"CR LF and a lone CR end a line, split across writes too",
       {{Step::kCopied, "a\r"}, {Step::kCopied, "\nb\rc\r"}, {Step::kCopied, "\nd"}},
       "1\t4\t1\t1\nend\t4\n"},
      {"a block comment's lines are lines of the original",
       {{Step::kAdded, "head\n"}, {Step::kCopied, "/* one\n two */ x;\n"}},
       "1\t2\t1\t0\n3\t1\t2\t1\nend\t3\n"},
      {"the line named by At overrides what was counted",
       {{Step::kCopied, "a\n"}, {Step::kAt, "", 7}, {Step::kCopied, "b\n"}, {Step::kAt, "", 0}, {Step::kCopied, "c\n"}},
       "1\t1\t1\t1\n2\t2\t7\t1\nend\t3\n"},
      {"an empty copy", {}, "end\t0\n"},
  };
  for (const Case& c : cases) {
    std::string record = Record(c.steps);
    ASSERT_EQ(record.rfind("vrinst-lines\t1\n", 0), 0u) << c.name;
    // The header checked above is 15 characters long, tab and newline included.
    EXPECT_EQ(record.substr(15), c.runs) << c.name;
  }
}

}  // namespace
}  // namespace vrinst
