
[FB]
void g(int x)
{
/* function begin */
[FnB]

  while ([C2/3]);
  do x++; while ([C4/5]);
  do { while ([C6/7]) x--; } while ([C8/9]);
  if ([C10/11]) while ([C12/13]) for (;[C14/15];) x++;
}/* function end */
[FE]


[FiE]
