#include "lexer/condition_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer/token_codes.h"

namespace vrinst {
namespace {

// A case is written with '@' between its pieces: glue0 @ cond1 @ glue1 ...
// The text is the same without the marks.
struct Case {
  int language;
  const char* marked;
  const char* structure;
};

std::vector<std::string> Pieces(const std::string& marked) {
  std::vector<std::string> pieces(1);
  for (char c : marked) {
    if (c == '@') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

std::string Unmarked(const std::string& marked) {
  std::string text;
  for (char c : marked) {
    if (c != '@') text += c;
  }
  return text;
}

std::vector<std::string> Split(ConditionSplitter& splitter, int language, const std::string& text,
                               std::string& structure) {
  DecisionConditions decision = splitter.Split(language, text);
  structure = decision.structure;
  std::vector<std::string> pieces;
  std::size_t glue = 0;
  for (const auto& [begin, end] : decision.conditions) {
    EXPECT_LE(glue, begin);
    EXPECT_LE(begin, end);
    pieces.push_back(text.substr(glue, begin - glue));
    pieces.push_back(text.substr(begin, end - begin));
    glue = end;
  }
  pieces.push_back(text.substr(glue));
  return pieces;
}

constexpr int C = LANGUAGE_C;
constexpr int CPP = LANGUAGE_CPP;
constexpr int JAVA = LANGUAGE_JAVA;

const Case kCases[] = {
    // Precedence: && before ||, chains to the left, negation and parentheses
    // in the glue.
    {C, "@a > 0@ && !(@b@ || @c@)", "(1&&!(2||3))"},
    {C, "@a@ || @b@ && @c@", "(1||(2&&3))"},
    {C, "@a@ && @b@ && @c@", "((1&&2)&&3)"},
    {C, "@a@ || @b@ || @c@ && @d@", "((1||2)||(3&&4))"},
    {C, "@a@ && (@b@ || @c@) && !@d@ || @e@ && @f@", "(((1&&(2||3))&&!4)||(5&&6))"},
    {C, "((@a@)) && (@b@)", "(1&&2)"},
    {C, "!(@a@ && @b@)", "!(1&&2)"},
    {C, "!!@a@ && @b@", "(!!1&&2)"},
    {C, "@a@&&@b@", "(1&&2)"},
    {C, " ( @x@ || @y@ ) ", "(1||2)"},
    // One condition: the whole text, a leading ! inside it.
    {C, "@a@", "1"},
    {C, "@!a@", "1"},
    {C, "@ (a) @", "1"},
    {C, "@@", "1"},
    // A ! before an operand of a binary operator negates only that operand.
    {C, "@!a == b@ && @c@", "(1&&2)"},
    {C, "@!a + b@ || !@*p@", "(1||!2)"},
    {C, "!@p->next@ && !@f(x)[1]@", "(!1&&!2)"},
    {C, "!@x++@ && @y@", "(!1&&2)"},
    // Casts, calls and macro calls are operands; operators inside them are
    // not the decision's.
    {C, "@(int)x@ && @y@", "(1&&2)"},
    {C, "@(char *)p@ || @(a) + b@ && @(a)(b)@", "(1||(2&&3))"},
    {C, "@f(a && b)@", "1"},
    {C, "@f(a && b)@ || @CHECK(c, d || e)@", "(1||2)"},
    {C, "@(a && b) == c@ && @d@", "(1&&2)"},
    {C, "@a & b@ && @c | d@", "(1&&2)"},
    // Operators binding looser than && and || make their level one operand.
    {C, "@a && b ? c : d@", "1"},
    {C, "@x = a && b@", "1"},
    {C, "@a, b && c@", "1"},
    {C, "@a |= b || c@", "1"},
    {C, "(@a ? b : c@) && @d@", "(1&&2)"},
    {C, "(@x = f()@) && @x > 0@", "(1&&2)"},
    {C, "!(@c = getc(f)@) || @c == 'x'@", "(!1||2)"},
    // Literals and comments are never cut.
    {C, "@s[0] == '&'@ && @t == \"a || b\"@", "(1&&2)"},
    {C, "@c == '\\''@ || @c == '\"'@", "(1||2)"},
    {C, "@a@ /* && x */ &&\n   // || y\n   @b@", "(1&&2)"},
    {C, "@a@ &&\r\n    @b@", "(1&&2)"},
    {C, "@a@ && \\\n  @b@", "(1&&2)"},
    // Trigraphs and the alternative tokens are the operators they stand for.
    {C, "@a@ ?\?!?\?! @b@", "(1||2)"},
    {CPP, "@a@ and @b@ or not @c@", "((1&&2)||!3)"},
    {CPP, "@x@ && not (@y@ or @z@)", "(1&&!(2||3))"},
    {CPP, "@a bitand b@ && @c not_eq d@", "(1&&2)"},
    {CPP, "@a and_eq b || c@", "1"},
    {CPP, "@a <: 0 :>@ && @b@", "(1&&2)"},
    // What the splitter cannot be sure of is one condition.
    {C, "@a &&\n#ifdef X\n  b &&\n#endif\n  c@", "1"},
    {C, "@a && (b@", "1"},
    {C, "@a && b)@", "1"},
    {C, "@a && && b@", "1"},
    {C, "@&& a@", "1"},
    {C, "@a ||@", "1"},
    {C, "@a && !@", "1"},
    {C, "@a && () || b@", "1"},
    {C, "@s == \"open && x@", "1"},
    {CPP, "@int x = f(); x && y@", "1"},
    {CPP, "@(... && args)@", "1"},
    {CPP, "@p == &&label || q@", "1"},
    // A statement expression keeps its parentheses; braces are opaque.
    {C, "@({ int t = f(); t && u; })@ && @y@", "(1&&2)"},
    {C, "@(struct S){1, 2}.x@ && @y@", "(1&&2)"},
    // C++: comparisons, template argument lists, casts to references,
    // lambdas, raw strings, declarations.
    {CPP, "@a < b@ && @c > d@", "(1&&2)"},
    {CPP, "@x < y@ || @z > w@", "(1||2)"},
    {CPP, "@i < n@ && @a[i] > 0@", "(1&&2)"},
    {CPP, "@f<a, b>(c)@ && @d@", "(1&&2)"},
    {CPP, "@std::is_same_v<A, B>@ && @c@", "(1&&2)"},
    {CPP, "!@std::is_same_v<T, int>@ || @x@", "(!1||2)"},
    {CPP, "@static_cast<T&&>(x)@ && @y@", "(1&&2)"},
    {CPP, "@std::is_same_v<T, U&&>@ || @std::forward<T&&>(t).ok()@", "(1||2)"},
    {CPP, "@std::vector<std::vector<int>>{}.empty()@ && @x@", "(1&&2)"},
    {CPP, "@foo<bar>::value@ && @x<3@", "(1&&2)"},
    {CPP, "@x.template get<0>() > 1@ || @y@", "(1||2)"},
    {CPP, "@a < b, c > d@", "1"},
    {CPP, "@[&]{ return a && b; }()@ && @c@", "(1&&2)"},
    {CPP, "@[&]\\{ return a && b; \\}()@ && @c@", "(1&&2)"},  // braces as Tcl quotes them
    {CPP, "@[](int v) { return v > 0 || v < -9; }(x)@", "1"},
    {CPP, "@R\"(a && b)\" == s@ && @t@", "(1&&2)"},
    {CPP, "@R\"x(a )\" && b)x\" == s@ || @u8R\"(|| \")\".size()@", "(1||2)"},
    {CPP, "@R\"(open && x@", "1"},
    {CPP, "@auto p = get()@", "1"},
    {CPP, "@bool b = x && y@", "1"},
    {CPP, "@a.operator&&(b)@ && @c@", "(1&&2)"},
    {CPP, "@sizeof...(Ts) > 0@ && @x@", "(1&&2)"},
    {CPP, "@1'000 < x@ && @y@", "(1&&2)"},
    {CPP, "@a <=> b < 0@ || @b@", "(1||2)"},
    // Java: & | ^ are no short-circuit operators; instanceof with a
    // pattern and with type arguments; text blocks; lambdas.
    {JAVA, "@a & b@", "1"},
    {JAVA, "@a & b@ && @c | d@ || @e ^ f@", "((1&&2)||3)"},
    {JAVA, "@o instanceof String s@ && @s.isEmpty()@", "(1&&2)"},
    {JAVA, "!(@o instanceof String s@) || @s.isEmpty()@", "(!1||2)"},
    {JAVA, "@x instanceof Map<?, ?> m@ && @m.isEmpty()@", "(1&&2)"},
    {JAVA, "@a < b@ && @c > d@", "(1&&2)"},
    {JAVA, "@Collections.<String>emptyList().isEmpty()@ && @x@", "(1&&2)"},
    {JAVA, "@new HashMap<String, Integer>().isEmpty()@ || @y@", "(1||2)"},
    {JAVA, "@s.equals(\"\"\"\n  a && \"b\" || c\n  \"\"\")@ || @t@", "(1||2)"},
    {JAVA, "@(Object) x != null@ && @y@", "(1&&2)"},
    {JAVA, "@list.stream().anyMatch(e -> e && f)@ || @g@", "(1||2)"},
    {JAVA, "@x -> x && y@", "1"},
    {JAVA, "@and@ && @or@", "(1&&2)"},
    {JAVA, "@a@ &&\r\n  @b@ //\r  || @c@\r\n  || @d@", "(((1&&2)||3)||4)"},  // a lone CR ends a line
    {JAVA, "@(x >>>= 2) > 0@ && @y@", "(1&&2)"},
    {JAVA, "@i >>> 1 > 0@ && @y@", "(1&&2)"},
};

TEST(ConditionSplitTest, TextsGiveTheirPiecesAndStructure) {
  ConditionSplitter splitter;  // one for all: nothing carries over
  for (const Case& c : kCases) {
    std::string text = Unmarked(c.marked);
    std::string structure;
    std::vector<std::string> pieces = Split(splitter, c.language, text, structure);
    EXPECT_EQ(pieces, Pieces(c.marked)) << c.marked;
    EXPECT_EQ(structure, c.structure) << c.marked;
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    EXPECT_EQ(joined, text) << c.marked;
  }
}

// Nesting deeper than the parser goes, and long chains: one condition for
// the first, every condition for the second, and no exhausted stack.
TEST(ConditionSplitTest, DeepNestingIsOneConditionAndLongChainsSplit) {
  ConditionSplitter splitter;
  std::string deep = std::string(5000, '(') + "a && b" + std::string(5000, ')');
  std::string structure;
  EXPECT_EQ(Split(splitter, LANGUAGE_C, deep, structure).size(), 3u);
  EXPECT_EQ(structure, "1");
  std::string negated = std::string(5000, '!') + "a && b";
  EXPECT_EQ(Split(splitter, LANGUAGE_C, negated, structure).size(), 3u);

  std::string chain = "c0";
  std::string expected = "1";
  for (int k = 1; k < 40; ++k) {
    chain += " || c" + std::to_string(k);
    expected = "(" + expected + "||" + std::to_string(k + 1) + ")";
  }
  EXPECT_EQ(Split(splitter, LANGUAGE_C, chain, structure).size(), 81u);
  EXPECT_EQ(structure, expected);
}

// Whether `structure` is E := K | !E | (E&&E) | (E||E) over 1..n, each
// number once, from the left.
bool WellFormed(const std::string& structure, std::size_t& at, int& next) {
  if (at >= structure.size()) return false;
  if (structure[at] == '!') return WellFormed(structure, ++at, next);
  if (structure[at] == '(') {
    if (!WellFormed(structure, ++at, next)) return false;
    if (structure.compare(at, 2, "&&") != 0 && structure.compare(at, 2, "||") != 0) return false;
    at += 2;
    if (!WellFormed(structure, at, next) || at >= structure.size() || structure[at] != ')') return false;
    ++at;
    return true;
  }
  std::string number = std::to_string(next++);
  if (structure.compare(at, number.size(), number) != 0) return false;
  at += number.size();
  return at == structure.size() || structure[at] < '0' || structure[at] > '9';
}

// Every case cut short, with a character taken out, or with one of the
// characters that matter put in, at every place: whatever the text, the
// pieces join to it, the conditions are in order, none is empty or starts
// or ends with a blank, and the structure names each of them once.
TEST(ConditionSplitTest, AnyTextGivesWellFormedPieces) {
  ConditionSplitter splitter;
  const std::string inserted = "()[]{}<>&|!\"'#;?:=,\\\n\r*";
  auto check = [&](int language, const std::string& text) {
    DecisionConditions decision = splitter.Split(language, text);
    ASSERT_FALSE(decision.conditions.empty()) << text;
    if (decision.conditions.size() == 1) {
      EXPECT_EQ(decision.conditions[0], std::make_pair(std::size_t{0}, text.size())) << text;
      EXPECT_EQ(decision.structure, "1") << text;
      return;
    }
    std::size_t glue = 0;
    for (const auto& [begin, end] : decision.conditions) {
      ASSERT_TRUE(glue <= begin && begin < end && end <= text.size()) << text;
      EXPECT_EQ(std::string(" \t\n\r").find(text[begin]), std::string::npos) << text;
      EXPECT_EQ(std::string(" \t\n\r").find(text[end - 1]), std::string::npos) << text;
      glue = end;
    }
    std::size_t at = 0;
    int next = 1;
    EXPECT_TRUE(WellFormed(decision.structure, at, next) && at == decision.structure.size() &&
                next == static_cast<int>(decision.conditions.size()) + 1)
        << text << " -> " << decision.structure;
  };
  for (const Case& c : kCases) {
    std::string text = Unmarked(c.marked);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      check(c.language, text.substr(0, i));
      if (i < text.size()) check(c.language, text.substr(0, i) + text.substr(i + 1));
      for (char x : inserted) check(c.language, text.substr(0, i) + x + text.substr(i));
    }
  }
}

}  // namespace
}  // namespace vrinst
