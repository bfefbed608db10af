
/* With no function to probe, only the file-level texts are added. */
[FB]
int a;

[FiE]
