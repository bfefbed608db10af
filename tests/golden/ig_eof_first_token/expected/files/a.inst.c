
[FB]
TRACE(1

[FiE]
