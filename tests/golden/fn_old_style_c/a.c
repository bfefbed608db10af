/* The declarations of a and b belong to the head, before the body. */
int f(a, b) int a; char *b; { }
