/* Decisions of 2 to 6 conditions: nested parentheses, negation, mixed && and
   ||, a condition that calls a function evaluating another decision, a loop
   condition and a recursive one.  Each argument's bits 0..5 are a..f. */
#include <stdio.h>
#include <stdlib.h>

static int in_range(int x)
{
    if (x > 0 && x < 10) /*@range*/
        return 1;
    return 0;
}

/* The outer evaluation of depth(1, 4) waits in its third condition while
   depth(2, 4) evaluates the same decision. */
static int depth(int n, int limit)
{
    if (n < limit && (n % 2 == 0 || depth(n + 1, limit) > 0) && n >= 0) /*@rec*/
        return n + 1;
    return 0;
}

int main(int argc, char **argv)
{
    int i, a, b, c, d, e, f, hits = 0;
    for (i = 1; i < argc; i++) {
        int v = atoi(argv[i]);
        a = v & 1;
        b = (v >> 1) & 1;
        c = (v >> 2) & 1;
        d = (v >> 3) & 1;
        e = (v >> 4) & 1;
        f = (v >> 5) & 1;
        if (a && b) /*@two*/
            hits += 1;
        if (a || b || c) /*@three*/
            hits += 2;
        if ((a && !b) || (c && d)) /*@four*/
            hits += 4;
        if (!(a || b) && (c || d) && e) /*@five*/
            hits += 8;
        if ((a && (b || c) && !(d && e)) || f) /*@six*/
            hits += 16;
        if (in_range(v) && in_range(v - 5)) /*@nested*/
            hits += 32;
        if ((e || f) && c) /*@mask*/
            hits += 64;
    }
    while (i > 1 && (i % 3 != 0 || i > 5)) /*@loop*/
        i--;
    hits += depth(1, 4) + depth(5, 4);
    printf("%d %d\n", hits, i);
    return 0;
}
