/* Functions named in capitals and functions headed by macro calls: every
   one that runs is counted, under the head as it was written.  The braces of
   a macro that declares a struct, a table or an enum hold no function. */
#include <stdio.h>

#define START_TEST(name) void name(void)
#define END_TEST
#define TEST(suite, name) static int suite##_##name(int n)
#define DECLARE_STRUCT(name) struct name
#define TABLE(name) static const int name[] =
#define ENUM_NAME(name) name

void test_u0000_char(void);
void test_never(void);

static int counter;

static int ENTROPY_DEBUG(int n)
{
    return n * 2; /*@r_entropy*/
}

START_TEST(test_u0000_char) {
    counter += ENTROPY_DEBUG(1);
}
END_TEST

START_TEST(test_never) {
    counter = 0;
}
END_TEST

TEST(Parse, Numbers) {
    if (n > 1) /*@big*/
        return n; /*@r_big*/
    return -n; /*@r_small*/
}

DECLARE_STRUCT(pair) {
    int a, b;
};

TABLE(primes) {
    2, 3, 5
};

enum ENUM_NAME(colour) { RED, GREEN };

int main(void)
{
    struct pair p;
    p.a = Parse_Numbers(2);
    p.b = Parse_Numbers(0) + ENTROPY_DEBUG(primes[2]) + GREEN;
    test_u0000_char();
    printf("%d %d %d\n", p.a, p.b, counter);
    return 0; /*@r_main*/
}
