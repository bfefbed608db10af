/* Loop heads over several lines and endless loops: the count of each
   head's line (tests/kit/gcov_check.py, HEADS_LINES). */
#include <stdio.h>
#include <stdlib.h>

static int sum_to(int n)
{
    int total = 0;
    int i;
    for (i = 1;
         i <= n;
         i++)
        total += i;
    for (i = 0; i
         < n; i++)
        total--;
    return total;
}

static int first_over(const int *values, int limit)
{
    int at = 0;
    for (;;) {
        if (values[at] > limit)
            return at;
        at++;
    }
}

int main(int argc, char **argv)
{
    int values[] = {1, 5, 2, 9, 4};
    int k = 0;
    int n = argc > 1 ? atoi(argv[1]) : 3;
    while (1) {
        k += sum_to(n);
        if (k > 10)
            break;
    }
    printf("%d %d\n", k, first_over(values, 4) + first_over(values, 0));
    return 0;
}
