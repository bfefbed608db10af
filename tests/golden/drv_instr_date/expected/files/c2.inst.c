
/* [FB] appears because there is code; c1.inst.c, a mere comment, has none. */
[FB]
int a;

[FiE]
