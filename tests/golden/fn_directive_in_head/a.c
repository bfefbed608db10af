/* The directive splits the old-style head, which runs on to the brace. */
int f(a)
#define N 1
int a;
{ }
