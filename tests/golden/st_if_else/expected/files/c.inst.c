
/* Gives each runtime condition its own number pair, so five decisions use 2 to 11. */
[FB]
int h(int a, int b)
{
/* function begin */
[FnB]

  if ([C2/3]) a = 1; else if ([C4/5]) a = 2; else a = 3;
  if ([C6/7]) if ([C8/9]) a = 4; else a = 5;
  if ([C10/11]) {
    b = 1;
  } /* c */
#define Q 1
  else {
    b = 2;
  }
  {
  [FR]
  return a;
  }
}/* function end */
[FE]


[FiE]
