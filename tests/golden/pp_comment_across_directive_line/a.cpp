int f(int a) {
#if A
  a++;
#else /* the other way round:
  return -a; */
  a--;
#endif
#define OPEN "/*"
  a++;
# /* a comment before the name:
  return a; */ define LEAD 1
#define BIG 1'000 /* a quote between digits opens no literal:
  return BIG; */
  return a;
}
