
[FB]
decltype(g()) y{1};
alignas(64) std::atomic<int> counter{0};
decltype(auto) h() {
 /* function begin */
[FnB]
 {
 [FR]
 return 2;
 } }/* function end */
 [FE]
 
__attribute__((noinline)) int k(int a) {
 /* function begin */
[FnB]
 {
 [FR]
 return a;
 } }/* function end */
 [FE]
 
static_assert(sizeof(int) == 4, "int");
T* p = new (buf) T{1};

[FiE]
