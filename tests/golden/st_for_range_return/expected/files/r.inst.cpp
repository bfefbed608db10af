
[FB]
int f(std::vector<int>& v)
{
/* function begin */
[FnB]

  { /* For loop wrapping */
  for (int x : v) { /* Begin for loop body */
  [JF2];
   {
  [FR]
  return x;
  }
  } /* End For loop body */
  [JF3];
  } /* End for loop wrapping */
  {
  [FR]
  return 0;
  }
}/* function end */
[FE]


[FiE]
