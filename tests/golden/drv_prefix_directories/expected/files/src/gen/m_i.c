
/* The name m turns into gen/m_i, placed below the source's own directory. */
[FB]
int a;

[FiE]
