/*
 * The whole body of f, a single return, shares the line of its head.
 */
#include <stdio.h>
int f(void) { return 0; }
