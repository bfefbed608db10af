
/* [FB] comes before the source text and [FiE] after it, in that order. */
[FB]
int a;

[FiE]
