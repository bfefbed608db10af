/* forks: five calls of f, then a child that calls f once and ends with exit. */
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
static int f(int x) { return x + 1; }
int main(void)
{
    int i, s = 0;
    pid_t p;
    for (i = 0; i < 5; i++)
        s += f(i);
    p = fork();
    if (p == 0) {
        s += f(1);
        exit(0);
    }
    waitpid(p, 0, 0);
    return s > 100;
}
