/* The if takes 2/3 and the while 4/5; the else adds no number. */
void f(int a)
{
  if (a) a = 1; else a = 2;
  while (a) a--;
}
