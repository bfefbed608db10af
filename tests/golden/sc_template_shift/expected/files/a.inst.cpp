
[FB]
template <typename T, typename = decltype(f(T()) << 1)>
int g(T t) {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 

[FiE]
