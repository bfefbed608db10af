
[FB]
struct P {
[CB] int a, b; [CE]
 };
struct H {
[CB] P p; H(int x, int y) : p{x, y} {
 /* function begin */
[FnB]
}/* function end */
 [FE]
  [CE]
 };
struct K : P {
[CB] int c; K() : P{1, 2}, c{3} {
 /* function begin */
[FnB]
}/* function end */
 [FE]
  [CE]
 };
struct W {
[CB] template <class T> int operator()(T&& e) const noexcept(noexcept(H{1, 2})) {
 /* function begin */
[FnB]
 {
 [FR]
 return e;
 } }/* function end */
 [FE]
  [CE]
 };

[FiE]
