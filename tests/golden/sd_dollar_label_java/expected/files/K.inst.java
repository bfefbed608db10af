
[FB]
void m() {
 /* function begin */
[FnB]

  out$er:
  a();
}/* function end */
[FE]


[FiE]
