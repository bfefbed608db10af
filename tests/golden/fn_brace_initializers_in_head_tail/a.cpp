// Braces after p, P and c, or inside noexcept, are initializers, not function bodies.
struct P { int a, b; };
struct H { P p; H(int x, int y) : p{x, y} {} };
struct K : P { int c; K() : P{1, 2}, c{3} {} };
struct W { template <class T> int operator()(T&& e) const noexcept(noexcept(H{1, 2})) { return e; } };
