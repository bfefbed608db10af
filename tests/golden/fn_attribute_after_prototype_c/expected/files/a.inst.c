
[FB]
extern void vrn_write_counts(void) __attribute__((weak));
int f(int a)
{
/* function begin */
[FnB]

  {
  [FR]
  return a;
  }
}/* function end */
[FE]

int g(a, b)
int a;
int (*b)();
{
/* function begin */
[FnB]

  {
  [FR]
  return b(a);
  }
}/* function end */
[FE]


[FiE]
