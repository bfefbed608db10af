
/* The copy of sub/y.c stays in sub, beside its source. */
[FB]
int a;

[FiE]
