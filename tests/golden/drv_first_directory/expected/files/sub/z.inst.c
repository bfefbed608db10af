
/* This copy replaces the old text that stood at the same path. */
[FB]
int a;

[FiE]
