
/* TRACE and the assignments stand outside any function and get no probe. */
[FB]
TRACE(a); b = 1;
c = 2;

[FiE]
