/* The second input differs from a.c in the variable name alone. */
int b;
