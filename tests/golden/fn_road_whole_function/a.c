/* The first return needs a complete block so that else still pairs with if. */
int f(int a) { if (a > 0) return 1; else a = 2; return a; }
