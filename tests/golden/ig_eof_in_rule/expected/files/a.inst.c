
[FB]
int x;
TRACE(a,
  b)
int f(void) { return 1; }

[FiE]
