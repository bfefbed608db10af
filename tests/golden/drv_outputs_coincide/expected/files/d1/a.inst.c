
/* Holds the text of d1/a.c, not the b declared in d2/a.c. */
[FB]
int a;

[FiE]
