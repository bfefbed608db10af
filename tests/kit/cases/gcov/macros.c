/* Macros of the file that return, break or hold case labels: the lines
   after their calls have no count of their own (tests/kit/gcov_check.py,
   MACROS_LINES). */
#include <stdio.h>

#define NEED(n) \
  if (left < (n)) \
    return -1
#define DIGIT_CASES(v) \
  case '0': case '1': case '2': \
    v = 1; \
    break;
#define LOOP_SUM(t, n) do { int j_; for (j_ = 0; j_ < (n); j_++) { if (j_ > 5) break; (t) += j_; } } while (0)

static int parse(const char *s, int left)
{
    int digits = 0;
    int other = 0;
    while (*s) {
        NEED(1);
        left--;
        switch (*s) {
            DIGIT_CASES(digits)
        case 'x':
            other++;
            break;
        }
        s++;
    }
    return digits + other;
}

static int sum(int n)
{
    int t = 0;
    LOOP_SUM(t, n);
    if (t > 3)
        t--;
    return t;
}

int main(void)
{
    printf("%d %d %d\n", parse("1x2", 5), parse("12345", 2), sum(4));
    return 0;
}
