
[FB]
int f(std::vector<int> v) {
 /* function begin */
[FnB]

  int s = 0;
  { /* For loop wrapping */
  for (int x : pick(v, [](int y) { return y > 0; })) { /* Begin for loop body */
  [JF2];
   s += x;
  } /* End For loop body */
  [JF3];
  } /* End for loop wrapping */
  {
  [FR]
  return s;
  }
}/* function end */
[FE]


[FiE]
