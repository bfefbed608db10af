
[FB]
template <typename T>
  requires (sizeof(T) > 2)
struct X {
[CB] [CE]
 };
template <typename T>
void f(T t) requires requires { t.g(); } {
 /* function begin */
[FnB]
 t.g(); }/* function end */
 [FE]
 

[FiE]
