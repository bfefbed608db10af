
[FB]
int f(int a) {
 /* function begin */
[FnB]

  int b = a;
  g(b);
  {
  [FR]
  return b;
  }
}/* function end */
[FE]


[FiE]
