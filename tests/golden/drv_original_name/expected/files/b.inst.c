
/* Identical to a.inst.c, since both sources hold the same single line. */
[FB]
int a;

[FiE]
