// The default after `=` is no switch label; only the one in g is.
S::S() = default;
void g(int x) { switch (x) { default: x = 1; } }
