
/* Each case group holds one DP marker after its last label, outside the conditional lines. */
[FB]
void f(int x) {
 /* function begin */
[FnB]

{
[SB1]
switch (x) {
case 1:
#ifdef A
case 2:
#endif
case 3:
  [DP2]
  x = 1;
  break;
case 4:
[DP3]
#ifdef B
  x++;
#endif
  break;
#ifdef C
case 5:
#else
case 6:
#endif
  [DP4]
  x = 3;
  break;
#ifdef D
case 7:
#endif
case 8:
  [DP5]
  x = 8;
  break;
case 9:
[DP6]
#include "more.h"
  x = 9;
/* Keeps case 9 from falling into the default's marker. */
break;
default:
	[DP7]
}
}
}/* function end */
[FE]


[FiE]
