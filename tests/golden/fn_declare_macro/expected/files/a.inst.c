
[FB]
DECLARE(x)
int f(void) {
 /* function begin */
[FnB]

  {
  [FR]
  return 0;
  }
}/* function end */
[FE]


[FiE]
