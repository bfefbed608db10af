/* The first while is the body of do; the second ends the do. */
void d(int a, int b)
{
  do while (a) a--; while (b);
}
