static int f(int x,
#ifdef A
             int a)
#else
             int b)
#endif
{
#ifdef A
  return a;
#else
  return b;
#endif
}
