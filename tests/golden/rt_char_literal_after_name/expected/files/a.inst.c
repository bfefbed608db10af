
[FB]
int f(char c) {
 /* function begin */
[FnB]

  if ([C2/3]) {
  [FR]
  return'{';
  }
  {
  [FR]
  return'}';
  }
}/* function end */
[FE]


[FiE]
