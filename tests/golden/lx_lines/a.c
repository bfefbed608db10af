#define A(x) \
  (x) + \
  1
/* two
   lines */
int f(void)
{
  return "a\
b"[0];
}
