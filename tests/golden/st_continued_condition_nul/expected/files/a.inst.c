
[FB]
int f(int a, int b)
{
/* function begin */
[FnB]

  if ([C2/3])
    {
    [FR]
    return 1;
    }
  {
  [FR]
  return 0;
  }
}/* function end */
[FE]


[FiE]
