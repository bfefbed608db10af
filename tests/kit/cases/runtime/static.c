/* Calls the library's function linked in: built with -static. */
#include <stdio.h>

int lib_pick(int x);

int main(void) {
  int i, sum = 0;
  for (i = 0; i < 3; i++) /*@calls*/
    sum += lib_pick(i * 2);
  printf("sum %d\n", sum);
  return 0; /*@r_main*/
}
