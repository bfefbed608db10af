
[FB]
template <int N, bool = N < 3> struct S {
 [CB][CE]
 };
template <typename T, typename U = V<T>, bool = sizeof(T) < 4>
int f(T t) {
 /* function begin */
[FnB]
 {
 [FR]
 return 1;
 } }/* function end */
 [FE]
 

[FiE]
