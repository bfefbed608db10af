// Braces that are no function bodies although a head seems to stand before
// them: braced initializers right after a name, in a noexcept operand, a
// member initializer, after decltype's operand or a call in a template's
// arguments; class bodies after a macro call, an attribute list or "final".
// Nothing may be inserted there.  And bodies written close to a qualifier,
// several on one line.
#include <array>
#include <cstdio>

#define EXPORT()

int g(int);

struct B {
    template <typename T> int operator()(T &&v) const { return v; } /*@r_b*/
};

struct C {
    template <typename T>
    int operator()(T &&e) const noexcept(noexcept(B{}(e)))
    {
        return B{}(e) + 1; /*@r_c*/
    }
};

struct P {
    int a, b;
};

struct H {
    P p;
    H(int x, int y) : p{x, y} {}
};

namespace re {
class DFA {
  public:
    explicit DFA(int n);
    int n;
};
}
re::DFA::DFA(int n) : n(n) {}

struct A { int f() const{ return 1; } auto g() -> int{ return 2; } }; /*@one_line*/

EXPORT() class X { public: int f() const { return 5; } }; /*@r_x*/
struct [[gnu::aligned(8)]] AG : P { int f() const { return 6; } }; /*@r_ag*/
class Fin final : public P { public: int g() const { return 7; } }; /*@r_fin*/
std::array<int, sizeof(g(1))> arr{};
decltype(g(1)) dv{8};

int main()
{
    H h(3, 4);
    re::DFA first(1), second(2);
    std::printf("%d\n", first.n + second.n + C{}(h.p.a) + A{}.f() + A{}.g() + X{}.f() + AG{}.f() + Fin{}.g() +
                           static_cast<int>(arr.size()) + dv);
    return 0; /*@r_main*/
}
