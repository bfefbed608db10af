/* A weak prototype with a trailing attribute precedes a prototyped and an old-style definition. */
extern void vrn_write_counts(void) __attribute__((weak));
int f(int a)
{
  return a;
}
int g(a, b)
int a;
int (*b)();
{
  return b(a);
}
