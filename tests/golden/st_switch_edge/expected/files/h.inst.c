
[FB]
void t(int x)
{
/* function begin */
[FnB]

  
  switch (x) x = 1;
  case 2: x = 2;
  {
  [SB1]
  switch (x) { break;
  default:
  	[DP2]
  }
  }
}/* function end */
[FE]


[FiE]
