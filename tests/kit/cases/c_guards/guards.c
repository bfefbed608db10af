/* A guard, its unbraced statement and a return on one line, where the guard
   does not begin the line: the copy puts it at the start of one (after the
   function's or the case group's counting text), so the return that follows
   must not look guarded (gcc's -Wmisleading-indentation). */
#include <stdio.h>

static int down(int x) { while (x > 3) x--; return x; } /*@down*/

static int sign(int x) { if (x < 0) return -1; return x > 0; } /*@sign*/

static int step(int v)
{
    switch (v) {
    case 1: if (v) v += 10; return v; /*@one*/
    case 2: for (; v < 5; v++) v++; return v; /*@two*/
    case 3: if (v > 5) v = 5; else v = 0; return v; /*@three*/
    } /*@sw*/
    return -v; /*@rstep*/
}

int main(void)
{
    printf("%d %d %d %d\n", down(7), down(1), sign(-4), sign(0));
    printf("%d %d %d %d\n", step(1), step(2), step(3), step(4));
    return 0; /*@rmain*/
}
