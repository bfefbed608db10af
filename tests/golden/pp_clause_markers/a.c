#ifdef A
int x;
#elif B /* a comment */
int y;
#else /* a comment that goes on
   to the next line */
int z;
#endif
static int
f(int a)
#ifdef C
  /* tail */
#endif
{
  return a;
}
