
/* The copy gains just [FB] and [FiE], since no condition was recognised. */
[FB]
int x = IF_OK;

[FiE]
