
[FB]
void d(int a, int b)
{
/* function begin */
[FnB]

  do while ([C2/3]) a--; while ([C4/5]);
}/* function end */
[FE]


[FiE]
