/* A lone global, with no macro-like name for an alias to match. */
int a;
