
/* TRACE swallows the rest, so even f is copied without [FnB]. */
[FB]
int x;
TRACE(a,
  b)
int f(void) { }

[FiE]
