
/* The deeper output directory changes the path, not the text of the copy. */
[FB]
int a;

[FiE]
