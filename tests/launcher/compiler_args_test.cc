/*
 * Feeds argument lists and file texts to the compiler and javac argument readers and compares the
 * plans and strings they return. Most tests are tables: a row holds the arguments and the expected
 * result, and one loop classifies them. Source positions are indexes into the argument list as
 * given, so adding or moving an argument in a row shifts the expected numbers. The quoting tests
 * go both ways, splitting what was quoted and expecting the same single argument.
 */
#include "launcher/compiler_args.h"

#include <gtest/gtest.h>

#include "launcher/java_args.h"

namespace vrinst::launcher {
namespace {

using Args = std::vector<std::string>;

TEST(CompilerArgsTest, SourcesAndPassThrough) {
  struct Case {
    Args args;
    PassReason pass;
    std::string sources;  // "index:C" or "index:C++" joined by blanks
  } cases[] = {
      {{"-c", "-O2", "-Iinc", "src/a.c", "-o", "a.o"}, PassReason::None, "3:C"},
      {{"-c", "a.c", "b.cc", "c.cxx", "d.C", "e.c++", "f.cpp", "g.cp", "h.CPP"},
       PassReason::None,
       "1:C 2:C++ 3:C++ 4:C++ 5:C++ 6:C++ 7:C++ 8:C++"},
      // -x applies to the files after it, until -x none; other languages are left alone.
      {{"-c", "-x", "c++", "a.c", "-x", "none", "b.c", "-xc", "t.inc", "-x", "assembler-with-cpp", "s.c"},
       PassReason::None,
       "3:C++ 6:C 8:C"},
      // Values of options are no sources, wherever they stand.
      {{"-include", "pre.c", "-MT", "x.c", "-MF", "y.c", "-o", "z.c", "-c", "main.cpp"}, PassReason::None, "9:C++"},
      {{"a.o", "b.o", "-o", "prog", "-lm"}, PassReason::NoSource, ""},
      {{"-c", "start.S", "x.s", "p.i", "q.ii", "h.h"}, PassReason::NoSource, ""},
      {{"-c", "-x", "c", "-"}, PassReason::NoSource, ""},
      {{"-c", "@more.rsp"}, PassReason::NoSource, ""},
      {{"-E", "a.c"}, PassReason::Preprocess, ""},
      {{"-M", "a.c"}, PassReason::Preprocess, ""},
      {{"-MM", "-MF", "a.d", "a.c"}, PassReason::Preprocess, ""},
      {{"-MD", "-E", "a.c"}, PassReason::Preprocess, ""},
      {{"--version"}, PassReason::Query, ""},
      {{"-print-file-name=libc.so"}, PassReason::Query, ""},
      {{"-dumpmachine"}, PassReason::Query, ""},
      {{"-v"}, PassReason::Query, ""},
      {{"-v", "-c", "a.c"}, PassReason::None, "2:C"},
      {{"-fsyntax-only", "a.c"}, PassReason::SyntaxOnly, ""},
      // Compiling and linking at once instruments every source.
      {{"a.c", "lib/b.c", "x.o", "-o", "prog"}, PassReason::None, "0:C 1:C"},
  };
  for (const Case& c : cases) {
    // The plan's sources are flattened into one string, so that a single comparison covers their
    // number, order, positions and languages.
    CompilerPlan plan = ClassifyCompilerArguments(c.args);
    std::string sources;
    for (const CompilerSource& s : plan.sources) {
      if (!sources.empty()) sources += " ";
      sources += std::to_string(s.argumentIndex) + (s.language == SourceLanguage::C ? ":C" : ":C++");
      // The index must lead back to the very argument that named the source.
      EXPECT_EQ(s.path, c.args[s.argumentIndex]);
    }
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(plan.pass, c.pass) << line;
    // Rows with a pass reason expect no sources even where a file is named, as in -E a.c.
    EXPECT_EQ(sources, c.sources) << line;
  }
}

TEST(CompilerArgsTest, DependencyFiles) {
  struct Case {
    Args args;
    std::string source, file;
  } cases[] = {
      {{"-MD", "-c", "src/a.c", "-o", "obj/a.o"}, "src/a.c", "obj/a.d"},
      {{"-MMD", "-c", "src/a.c"}, "src/a.c", "a.d"},
      {{"-MD", "-MT", "t", "-MF", "deps/a.o.d", "-c", "a.c", "-o", "a.c.o"}, "a.c", "deps/a.o.d"},
      {{"-MFdeps/x.d", "-MD", "-c", "a.c"}, "a.c", "deps/x.d"},
      {{"-Wp,-MD,.a.o.d", "-c", "a.c", "-o", "a.o"}, "a.c", ".a.o.d"},
      {{"-MD", "src/a.c", "-o", "bin/prog.x"}, "src/a.c", "bin/prog.d"},
  };
  for (const Case& c : cases) {
    CompilerPlan plan = ClassifyCompilerArguments(c.args);
    EXPECT_TRUE(plan.writesDependencies) << c.file;
    // The name given by -MF or -Wp wins. Otherwise it comes from the output with its extension
    // replaced, bin/prog.x giving bin/prog.d, and without -o from the source's base name, src/a.c
    // giving a.d with no directory.
    EXPECT_EQ(DerivedDependencyFile(plan, c.source), c.file);
  }
  EXPECT_FALSE(ClassifyCompilerArguments({"-c", "a.c"}).writesDependencies);
}

// Both paths are passed unescaped: the old one is found in its escaped spelling, and the new one
// is written with a blank as backslash blank and a dollar sign doubled. The header in the same
// directory stays as it was.
TEST(CompilerArgsTest, DependencyPathIsReplacedAsMakeSpellsIt) {
  std::string text = "a.o: /cc/x\\ y/a.c /cc/x\\ y/a.h \\\n /usr/include/stdio.h\n";
  EXPECT_EQ(ReplaceDependencyPath(text, "/cc/x y/a.c", "my src/a$.c"),
            "a.o: my\\ src/a$$.c /cc/x\\ y/a.h \\\n /usr/include/stdio.h\n");
}

TEST(CompilerArgsTest, ResponseFiles) {
  // Two blanks in a row make no empty argument, quotes may begin inside one, and an escaped blank
  // joins -o and a.o into one argument.
  EXPECT_EQ(SplitResponseFile("-c  'my dir/a.c'\n-DX=\"q w\" -o\\ a.o \\\"\n"),
            (Args{"-c", "my dir/a.c", "-DX=q w", "-o a.o", "\""}));
  // The line break matters here, since unquoted it would end the argument.
  for (std::string a : {"plain", "with blank", "quote\"d", "it's", "back\\slash", "line\nbreak"})
    EXPECT_EQ(SplitResponseFile(QuoteForResponseFile(a)), Args{a}) << a;
}

TEST(JavacArgsTest, ArgumentFilesAndSources) {
  // Unlike in a response file, a backslash inside single quotes escapes here: b\'s.java comes out
  // as b's.java.
  EXPECT_EQ(SplitArgumentFile("-d out\n\"My Dir/A.java\" 'b\\'s.java'\t\n-g"),
            (Args{"-d", "out", "My Dir/A.java", "b's.java", "-g"}));
  for (std::string a : {"plain", "with blank", "quote\"d", "back\\slash", "line\nbreak"})
    EXPECT_EQ(SplitArgumentFile(QuoteForArgumentFile(a)), Args{a}) << a;

  JavacPlan plan = ClassifyJavacArguments(
      {"-d", "out.java", "-cp", "x.java", "--patch-module", "m=src", "A.java", "--patch-module=n=p", "p/B.java"});
  // Indexes 1 and 3 also end in .java but are the values of -d and -cp, so only 6 and 8 are
  // sources.
  EXPECT_EQ(plan.sources, (std::vector<size_t>{6, 8}));
  // A patch value in an argument of its own is given by that argument's index, 5; one joined with
  // an equals sign by the index of the whole option, 7.
  EXPECT_EQ(plan.patchValues, (std::vector<size_t>{5, 7}));
  EXPECT_TRUE(plan.hasOutputDirectory);
  EXPECT_TRUE(ClassifyJavacArguments({"-version", "A.java"}).sources.empty());
  EXPECT_FALSE(ClassifyJavacArguments({"A.java"}).hasOutputDirectory);

  // The release: --release wins over -source, the last of each counts.
  struct {
    Args arguments;
    std::string release;
  } releases[] = {
      {{"A.java"}, ""},
      {{"-source", "1.8", "A.java"}, "1.8"},
      {{"--source=11", "-source", "9", "A.java"}, "9"},
      {{"--release", "11", "-source", "8", "A.java"}, "11"},
      {{"-source", "8", "--release=17", "--release", "21", "A.java"}, "21"},
      {{"-cp", "--release", "A.java"}, ""},
  };
  // In the last row --release is the value of -cp, so no release is found.
  for (const auto& c : releases) EXPECT_EQ(ClassifyJavacArguments(c.arguments).release, c.release);
}

}  // namespace
}  // namespace vrinst::launcher
