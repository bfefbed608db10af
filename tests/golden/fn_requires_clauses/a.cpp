// The first braces after requires hold an expression; the second open the body.
template <typename T>
  requires (sizeof(T) > 2)
struct X { };
template <typename T>
void f(T t) requires requires { t.g(); } { t.g(); }
