/* A directive line splits the argument list of IF_OK, which guards g(). */
int g(void);
void f(int a)
{
  IF_OK(a
#pragma x
  ) g();
}
