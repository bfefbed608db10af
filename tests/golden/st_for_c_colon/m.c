/* A C loop with a colon in its head, treated as a condition. */
void f(void)
{
  for (x : v) y();
}
