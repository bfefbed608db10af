
[FB]
void f(int a)
{
/* function begin */
[FnB]

  if ([C2/3]) a = 1; else a = 2;
  while ([C4/5]) a--;
}/* function end */
[FE]


[FiE]
