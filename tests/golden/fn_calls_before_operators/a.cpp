// Parentheses that look like calls stand before braces and operators; only old, make and pick have
// function bodies.
struct DEPRECATED("m") A : B<f(T)> { int x; };
int a[N(3) - 1] = { 1 };
int b[sizeof(g(1))] = { 2 };
static const char* const NS(names)[] = { "a", "b" };
[[deprecated("x")]] int old() { return 0; }
std::function<R(int)> make() { return h(); }
void (*pick(int n))(int) { return 0; }
