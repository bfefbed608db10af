
[FB]
class A : public B {
[CB] void f() {
 /* function begin */
[FnB]
}/* function end */
 [FE]
  [CE]
 };

[FiE]
