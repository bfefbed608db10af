
[FB]
void f(int n) {
 /* function begin */
[FnB]

  goto a$b;
a$b:
  n = 1;
}/* function end */
[FE]


[FiE]
