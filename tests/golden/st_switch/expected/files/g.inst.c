
/* Gives each case group one counter and adds a default where the source has none, so unmatched
   values are counted too. */
[FB]
void s(int x, int y)
{
/* function begin */
[FnB]

  {
  [SB1]
  switch (x) {
  case 1: case 2: [DP2]
  y = 1; break;
  default:
  	[DP3] y = 0;
  case 3: [DP4]
  { y = 3; }
  }
  }
  {
  [SB1]
  switch (y) {
  case 4:
[DP5]
#define Z 2
    y = 4;
  case 5:
    [DP6]
    {
    [SB2]
    switch (x) { case 6: [DP7]
    x = 6; break;
    default:
    	[DP8]
    }
    }
  break;
  default:
  	[DP9]
  }
  }
}/* function end */
[FE]


[FiE]
