/* Nests while, do and for loops, with empty bodies and heads. */
void g(int x)
{
  while (x);
  do x++; while (x);
  do { while (x) x--; } while (x > 1);
  if (x) while (x) for (;;) x++;
}
