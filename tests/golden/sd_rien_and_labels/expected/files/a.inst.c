
[FB]
void f(int n) {
 /* function begin */
[FnB]

  x();
  break;
  break ;
lab:
  n = n ? 1 : 2;
}/* function end */
[FE]

out: y;

[FiE]
