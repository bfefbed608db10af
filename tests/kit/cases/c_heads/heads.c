/* Prototypes of functions that return function pointers: the instrumenter
   reads their heads on to the next brace, which opens a struct or an
   initializer; no counting statement may land there. */
#include <stdio.h>

static void (*pick(int n))(void);

struct payload {
    int n;
};

static void (*choose(int n))(void);

static struct payload table[] = {
    {0}, {1}
};

static void hello(void)
{
    puts("hello");
}

static void (*pick(int n))(void)
{
    if (n) /*@n*/
        return hello; /*@r_hello*/
    return 0; /*@r_none*/
}

static void (*choose(int n))(void)
{
    return pick(table[n].n); /*@r_choose*/
}

int main(void)
{
    choose(1)();
    return 0; /*@r_main*/
}
