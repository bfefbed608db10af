
/* The call never closes, so the error text replaces the source text. */
[FB]
**** Intrumentation error ****
[FiE]
