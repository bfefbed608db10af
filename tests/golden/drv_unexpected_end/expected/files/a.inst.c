
/* [FiE] still closes the copy after the error text cuts it short. */
[FB]
**** Intrumentation error ****
[FiE]
