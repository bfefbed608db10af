// Operand parentheses and braces start no function; only h and k have bodies.
decltype(g()) y{1};
alignas(64) std::atomic<int> counter{0};
decltype(auto) h() { return 2; }
__attribute__((noinline)) int k(int a) { return a; }
static_assert(sizeof(int) == 4, "int");
T* p = new (buf) T{1};
