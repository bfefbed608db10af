
/* The output name keeps the blank and puts .inst before the extension. */
[FB]
int a;

[FiE]
