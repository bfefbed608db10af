#include <stdio.h>

/* Counts down from n and says which numbers are even. */
static int count_down(int n)
{
    int even = 0;
    while (n > 0) {
        if (n % 2 == 0) {
            printf("%d is even\n", n);
            even++;
        } else {
            printf("%d is odd\n", n);
        }
        n--;
    }
    return even;
}

int main(void)
{
    printf("hello: %d even numbers\n", count_down(5));
    return 0;
}
