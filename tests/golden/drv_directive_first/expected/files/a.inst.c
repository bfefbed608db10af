
/* [FB] precedes the #include, because a directive already counts as code. */
[FB]
#include <stdio.h>
int a;

[FiE]
