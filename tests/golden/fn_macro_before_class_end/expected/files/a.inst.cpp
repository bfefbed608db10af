
[FB]
class A {
[CB]
  DECLARE(A)
[CE]
};
void g() {
 /* function begin */
[FnB]
 }/* function end */
 [FE]
 

[FiE]
