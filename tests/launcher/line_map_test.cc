#include "launcher/line_map.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vrinst::launcher {
namespace {

struct Presumed {
  std::string text, file;
  long line;
};

// The lines a preprocessor keeps from `text`, each with the file and line it
// gives it: follows #line, skips the groups of #if 0 (no nesting needed here),
// and knows nothing of comments, which the cases keep off directive lines.
std::vector<Presumed> Preprocess(const std::string& text) {
  std::vector<Presumed> kept;
  std::istringstream in(text);
  std::string line, file = "copy.c";
  long number = 1;
  bool skipping = false;
  while (std::getline(in, line)) {
    long current = number++;
    if (line.rfind("#if 0", 0) == 0) skipping = true;
    else if (line.rfind("#else", 0) == 0 || line.rfind("#endif", 0) == 0) skipping = false;
    else if (!skipping && line.rfind("#line ", 0) == 0) {
      std::istringstream directive(line.substr(6));
      directive >> number;
      std::string name;
      if (directive >> name) file = name.substr(1, name.size() - 2);
    } else if (!skipping) {
      kept.push_back({line, file, current});
    }
  }
  return kept;
}

// The record of a copy whose lines are marked "@N" (N the original line, in
// a comment): an unmarked line stands for the line of the marked line
// before it (line 1 at first), as an added line does.
std::vector<long> MarkedLines(const std::string& copy) {
  std::vector<long> lines;
  std::istringstream in(copy);
  std::string line;
  long last = 1;
  while (std::getline(in, line)) {
    size_t at = line.find("/*@");
    if (at != std::string::npos) last = std::stol(line.substr(at + 3));
    lines.push_back(last);
  }
  return lines;
}

// Checks that every copy line marked with "@N" is presumed to stand at line
// N of a.c.
void ExpectLines(const std::string& original, const std::string& copy) {
  std::string out = AddLineDirectives(original, copy, MarkedLines(copy), "a.c");
  int checked = 0;
  for (const Presumed& p : Preprocess(out)) {
    size_t at = p.text.find("/*@");
    if (at == std::string::npos) continue;
    long expected = std::stol(p.text.substr(at + 3));
    EXPECT_EQ(p.file, "a.c") << p.text << "\n" << out;
    EXPECT_EQ(p.line, expected) << p.text << "\n" << out;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(LineMapTest, InsertedAndChangedLinesKeepTheOriginalNumbers) {
  // Probe lines added at the top, inside a function and around a return; a
  // condition rewritten in place; a statement moved to a line of its own.
  std::string original =
      "#include <stdio.h>\n"              // 1
      "int f(int x) {\n"                   // 2
      "  if (x > 0) { /*@3*/\n"            // 3
      "    return 1; /*@4*/\n"             // 4
      "  }\n"                              // 5
      "  switch (x) { case 1: return 2; }\n"  // 6
      "  return 0; /*@7*/\n"               // 7
      "}\n";                               // 8
  std::string copy =
      "extern int vrn_k[];\n"
      "#include <stdio.h>\n"
      "int f(int x) {\n"
      "/* function begin */\n"
      "vrn_k[0]++;\n"
      "  if (vrn_c(1, 2, (x > 0))) { /*@3*/\n"
      "    {\n"
      "    vrn_k[3]++; /*@3*/\n"
      "    return 1; /*@4*/\n"
      "    }\n"
      "  }\n"
      "  switch (x) { case 1: vrn_k[4]++; /*@6*/\n"
      "  {\n"
      "  return 2; /*@6*/\n"
      "  } }\n"
      "  return 0; /*@7*/\n"
      "}\n"
      "int vrn_k[5];\n";
  ExpectLines(original, copy);
}

TEST(LineMapTest, DirectivesStayOutOfLiteralsCommentsAndContinuations) {
  std::string original =
      "const char* s = R\"x(\n"
      "keep\n"
      ")x\";\n"
      "#define M(a) \\\n"
      "  (a)\n"
      "/* one\n"
      "   two */\n"
      "int g; /*@8*/\n";
  // An added line in front of every original line.
  std::string copy;
  std::istringstream in(original);
  std::string line;
  std::vector<long> lines;
  while (std::getline(in, line)) {
    copy += "int added;\n" + line + "\n";
    lines.insert(lines.end(), 2, static_cast<long>(lines.size() / 2 + 1));
  }
  std::string out = AddLineDirectives(original, copy, lines, "a.c");
  EXPECT_NE(out.find("R\"x(\nint added;\nkeep\nint added;\n)x\";"), std::string::npos) << out;
  EXPECT_NE(out.find("#define M(a) \\\nint added;\n"), std::string::npos) << out;
  EXPECT_NE(out.find("/* one\nint added;\n   two */"), std::string::npos) << out;
  std::vector<Presumed> kept = Preprocess(out);
  ASSERT_EQ(kept.back().text, "int g; /*@8*/");
  EXPECT_EQ(kept.back().line, 8) << out;
}

TEST(LineMapTest, SkippedGroupsAndTheOriginalsOwnLineDirectives) {
  std::string original =
      "#if 0\n"                  // 1
      "int f() { return 1; }\n"  // 2
      "#endif\n"                 // 3
      "int a; /*@4*/\n"          // 4
      "#line 100 \"gram.y\"\n"   // 5
      "int b;\n"                 // gram.y:100
      "int c;\n";                // gram.y:101
  std::string copy =
      "#if 0\n"
      "int f() {\n"
      "/* function begin */\n"
      "probe();\n"
      "return 1; }\n"
      "#endif\n"
      "int a; /*@4*/\n"
      "#line 100 \"gram.y\"\n"
      "int b;\n"
      "int added;\n"
      "int c;\n";
  std::vector<Presumed> lines = Preprocess(AddLineDirectives(original, copy, {1, 2, 2, 2, 2, 3, 4, 5, 6, 6, 7}, "a.c"));
  ASSERT_EQ(lines[0].text, "int a; /*@4*/");
  EXPECT_EQ(lines[0].line, 4);
  ASSERT_EQ(lines.back().text, "int c;");
  EXPECT_EQ(lines.back().file, "gram.y");
  EXPECT_EQ(lines.back().line, 101);
}

TEST(LineMapTest, FileNamesAreQuotedAsStringLiterals) {
  std::string out = AddLineDirectives("int a;\n", "int x;\nint a;\n", {1, 1}, "dir \"q\"\\a.c");
  EXPECT_NE(out.find("#line 1 \"dir \\\"q\\\"\\\\a.c\"\nint a;\n"), std::string::npos) << out;
}

TEST(LineMapTest, RecordsOfOriginalLines) {
  std::vector<long> lines;
  ASSERT_TRUE(ReadLineRecord("vrinst-lines\t1\n1\t3\t2\t0\n4\t2\t5\t1\nend\t5\n", 100, lines));
  EXPECT_EQ(lines, (std::vector<long>{2, 2, 2, 5, 6}));
  // Lines after the original's last one name its last.
  ASSERT_TRUE(ReadLineRecord("vrinst-lines\t1\n1\t3\t4\t1\nend\t3\n", 5, lines));
  EXPECT_EQ(lines, (std::vector<long>{4, 5, 5}));
  const char* refused[] = {
      "",
      "vrinst-lines\t2\nend\t0\n",                       // another format
      "vrinst-lines\t1\n1\t3\t2\t0\n",                 // no end: torn
      "vrinst-lines\t1\n1\t3\t2\t0\nend\t4\n",         // an end that counts other lines
      "vrinst-lines\t1\n2\t3\t2\t0\nend\t4\n",         // a run that leaves a line out
      "vrinst-lines\t1\n1\t3\t2\t2\nend\t3\n",         // no such step
      "vrinst-lines\t1\n1\t99999999999\t2\t0\nend\t3\n",  // more lines than a copy has
  };
  for (const char* text : refused) EXPECT_FALSE(ReadLineRecord(text, 100, lines)) << text;
}

}  // namespace
}  // namespace vrinst::launcher
