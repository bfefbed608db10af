
[FB]
void f(void)
{
/* function begin */
[FnB]

  for (x : v[C2/3]) y();
}/* function end */
[FE]


[FiE]
