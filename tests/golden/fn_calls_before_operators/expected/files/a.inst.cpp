
[FB]
struct DEPRECATED("m") A : B<f(T)> { int x; };
int a[N(3) - 1] = { 1 };
int b[sizeof(g(1))] = { 2 };
static const char* const NS(names)[] = { "a", "b" };
[[deprecated("x")]] int old() {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 
std::function<R(int)> make() {
 /* function begin */
[FnB]
 {
 [FR]
 return h();
 } }/* function end */
 [FE]
 
void (*pick(int n))(int) {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 

[FiE]
