
[FB]
void f(std::vector<int>& v)
{
/* function begin */
[FnB]

  { /* For loop wrapping */
  for (auto& x : v) { /* Begin for loop body */
  [JF2];
   g(x);
  } /* End For loop body */
  [JF3];
  } /* End for loop wrapping */
  for (int i = 0;[C4/5]; i++) { g(i); }
  { /* For loop wrapping */
  for (std::size_t i : ids) { /* Begin for loop body */
  [JF6];
   h(i);
  } /* End For loop body */
  [JF7];
  } /* End for loop wrapping */
  for (f(a ? b : c)[C8/9]) k();
}/* function end */
[FE]


[FiE]
