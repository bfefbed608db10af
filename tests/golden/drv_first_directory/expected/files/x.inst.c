
/* The copy of x.c lands in the top directory, beside its source. */
[FB]
int a;

[FiE]
