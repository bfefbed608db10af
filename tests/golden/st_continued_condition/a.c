/* The condition runs over a continued line but still counts as one. */
int f(int a, int b)
{
  if (a && \
      b)
    return 1;
  return 0;
}
