/* Every kind of path of a C program. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>

static int classify(int v)
{
    switch (v % 3) { /*@sw3*/
    case 0: /*@case0*/
        return 0; /*@ret0*/
    case 1: /*@case1*/
    case -1:
        v++;
        break;
    } /*@sw3end*/
    return v; /*@retv*/
}

static const char *name(int v)
{
    switch (v) {
    case 1: /*@one*/
        return "one"; /*@rone*/
    default: /*@other*/
        break;
    }
    return "many"; /*@rmany*/
}

int main(int argc, char **argv)
{
    int i, sum = 0;
    for (i = 1; i < argc; i++) { /*@args*/
        int v = atoi(argv[i]);
        if (v < 0) /*@neg*/
            sum -= v;
        else if (v == 0) /*@zero*/
            continue;
        else
            sum += classify(v);
    }
    while (sum > 100) /*@halve*/
        sum /= 2;
    do {
        sum++;
    } while (sum < 5); /*@grow*/
    for (;;) /*@ever*/
        break;
    printf("%d %s\n", sum, name(argc - 1));
    return 0; /*@rmain*/
}
