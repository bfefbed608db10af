// Braces the instrumenter takes for function bodies although they are not:
// braced initializers right after a name, in a noexcept operand or a member
// initializer.  Nothing may be inserted there.  And bodies written close to
// a qualifier, several on one line.
#include <cstdio>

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

struct A { int f() const{ return 1; } auto g() -> int{ return 2; } }; /*@one_line*/

int main()
{
    H h(3, 4);
    std::printf("%d\n", C{}(h.p.a) + A{}.f() + A{}.g());
    return 0; /*@r_main*/
}
