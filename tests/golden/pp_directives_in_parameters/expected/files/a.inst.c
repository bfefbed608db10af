
[FB]
static int f(int x,
#ifdef A
             int a)
#else
             int b)
#endif
{
/* function begin */
[FnB]

#ifdef A
  {
  [FR]
  return a;
  }
#else
  {
  [FR]
  return b;
  }
#endif
}/* function end */
[FE]


[FiE]
