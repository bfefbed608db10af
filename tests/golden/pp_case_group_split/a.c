/* Conditional lines split the case groups, so A, C and D decide which labels share a body. */
void f(int x) {
switch (x) {
case 1:
#ifdef A
case 2:
#endif
case 3:
  x = 1;
  break;
case 4:
#ifdef B
  x++;
#endif
  break;
#ifdef C
case 5:
#else
case 6:
#endif
  x = 3;
  break;
#ifdef D
case 7:
#endif
case 8:
  x = 8;
  break;
case 9:
#include "more.h"
  x = 9;
}
}
