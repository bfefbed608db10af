/* worker N: N calls of step; a third of them take the if. */
#include <stdlib.h>

static int step(int i)
{
    if (i % 3 == 0)
        return 1;
    return 0;
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? atoi(argv[1]) : 30, i, s = 0;
    for (i = 0; i < n; i++)
        s += step(i);
    return s > n;
}
