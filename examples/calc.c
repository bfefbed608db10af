/* calc: a reverse Polish calculator over its arguments.
 *
 *   calc 3 4 + 2 x      prints 14
 *   calc 7 2 / 2 ^      prints 12.25
 *
 * Operators: + - x (multiply) / % (remainder of integers) ^ (power) neg dup swap.
 * The exit status is 0 when one value is left, 1 on an error, 2 on a usage error.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DEPTH 16

/* The live values are stack[0] to stack[depth - 1], with the top at the end, so depth is both the
   count and the next free slot. */
static double stack[DEPTH];
static int depth;

static int push(double v)
{
    if (depth == DEPTH) {
        fprintf(stderr, "calc: more than %d values\n", DEPTH);
        return 0;
    }
    stack[depth++] = v;
    return 1;
}

/* On an empty stack this reports the error and leaves *v unset, so callers must test the result
   before they use the value. */
static int pop(double *v)
{
    if (depth == 0) {
        fprintf(stderr, "calc: an operator lacks a value\n");
        return 0;
    }
    *v = stack[--depth];
    return 1;
}

/* Multiplies base in exponent times and inverts the product at the end for a negative exponent: 2
   and -2 give 4, then 0.25. An exponent of 0 gives 1. */
static double power(double base, int exponent)
{
    double result = 1;
    int negative = exponent < 0;
    if (negative)
        exponent = -exponent;
    while (exponent-- > 0)
        result *= base;
    return negative ? 1 / result : result;
}

/* Applies a one-character operator to the two values on top. */
static int apply(char op)
{
    double a, b;
    /* The right operand was pushed last and so comes off first: 7 2 - pops b = 2, then a = 7, and
       pushes 5. */
    if (!pop(&b) || !pop(&a))
        return 0;
    switch (op) {
    case '+':
        return push(a + b);
    case '-':
        return push(a - b);
    case 'x':
    case '*':
        return push(a * b);
    case '/':
        if (b == 0) {
            fprintf(stderr, "calc: division by zero\n");
            return 0;
        }
        return push(a / b);
    case '%':
        /* The test is made after the cut to long because a divisor such as 0.5 becomes 0 there,
           and an integer remainder by zero is undefined. */
        if ((long)b == 0) {
            fprintf(stderr, "calc: remainder by zero\n");
            return 0;
        }
        return push((double)((long)a % (long)b));
    case '^':
        return push(power(a, (int)b));
    default:
        fprintf(stderr, "calc: unknown operator '%c'\n", op);
        return 0;
    }
}

static int word(const char *w)
{
    double a, b;
    if (strcmp(w, "neg") == 0) {
        if (!pop(&a))
            return 0;
        return push(-a);
    } else if (strcmp(w, "dup") == 0) {
        if (!pop(&a))
            return 0;
        /* The second push needs a free slot, so dup fails on a full stack. */
        return push(a) && push(a);
    } else if (strcmp(w, "swap") == 0) {
        if (!pop(&b) || !pop(&a))
            return 0;
        return push(b) && push(a);
    }
    fprintf(stderr, "calc: unknown word '%s'\n", w);
    return 0;
}

int main(int argc, char **argv)
{
    int i;
    double v;
    char *end;
    if (argc < 2) {
        fprintf(stderr, "usage: calc VALUE... [OPERATOR...]\n");
        return 2;
    }
    for (i = 1; i < argc; i++) {
        v = strtod(argv[i], &end);
        /* Numbers are tried first and must use up the whole argument: -3 is a value, while a lone
           - converts nothing and goes on to apply. */
        if (end != argv[i] && *end == '\0') {
            if (!push(v))
                return 1;
        } else if (argv[i][0] != '\0' && argv[i][1] == '\0') {
            if (!apply(argv[i][0]))
                return 1;
        } else if (!word(argv[i])) {
            return 1;
        }
    }
    if (depth != 1) {
        fprintf(stderr, "calc: %d values left\n", depth);
        return 1;
    }
    printf("%g\n", stack[0]);
    return 0;
}
