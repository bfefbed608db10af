/* Decisions of every kind with distinct counts, for the comparison with gcov. */
#include <stdio.h>
#include <stdlib.h>

static int grade(int v)
{
    if (v >= 90)
        return 4;
    else if (v >= 75)
        return 3;
    else if (v >= 50)
        return 2;
    return 0;
}

static int digits(int v)
{
    int n = 0;
    /* The body runs before the test, so 0 still counts as one digit. */
    do {
        n++;
        v /= 10;
    } while (v != 0);
    return n;
}

static int collatz(int v)
{
    int steps = 0;
    /* Needs v of at least 1, which main ensures, as 0 would stay 0 for ever. From 6 it takes 8
       steps: 3, 10, 5, 16, 8, 4, 2, 1. */
    while (v != 1) {
        if (v % 2 == 0)
            v /= 2;
        else
            v = 3 * v + 1;
        steps++;
    }
    return steps;
}

static int kind(int v)
{
    switch (v % 4) {
    case 0:
        return 10;
    case 1:
    case 3:
        return 20;
    default:
        break;
    }
    return 30;
}

int main(int argc, char **argv)
{
    int i, total = 0;
    for (i = 1; i < argc; i++) {
        int v = atoi(argv[i]);
        if (v <= 0)
            continue;
        total += grade(v) + digits(v) + collatz(v) + kind(v);
    }
    /* The bound falls while i rises: a total of 20 gives three passes and ends at 17. */
    for (i = 0; i < total; i += 7)
        total--;
    printf("%d\n", total);
    return 0;
}
