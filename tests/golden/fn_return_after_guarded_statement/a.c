/* These returns follow a complete guarded statement, so they run regardless of it. */
int f(int x) { while (x > 0) x--; return x; }
int g(int x) { if (x) x++; switch (x) { default: x--; } return x; }
