
/* The copy carries no file name in its text, only in its path. */
[FB]
int a;

[FiE]
