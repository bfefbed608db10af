
[FB]
int f(int a) {
 /* function begin */
[FnB]

  if ([C2/3]) {
    if constexpr (sizeof(int) == 4) a = 1; else a = 2;
  }
  {
  [FR]
  return a;
  }
}/* function end */
[FE]


[FiE]
