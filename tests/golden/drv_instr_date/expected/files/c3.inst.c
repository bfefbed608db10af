
/* Equal to c2.inst.c line for line, although it comes from another input. */
[FB]
int a;

[FiE]
