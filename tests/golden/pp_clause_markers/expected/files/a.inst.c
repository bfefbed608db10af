
[FB]
#ifdef A
#define M1
int x;
#elif B /* a comment */
#define M3
int y;
#else /* a comment that goes on
   to the next line */
#define M5
int z;
#endif
static int
f(int a)
#ifdef C
#define M11
  /* tail */
#endif
{
/* function begin */
[FnB]

  {
  [FR]
  return a;
  }
}/* function end */
[FE]


[FiE]
