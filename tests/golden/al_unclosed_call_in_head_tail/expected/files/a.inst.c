
/* Expected output of a failed run: the error text between the file markers. */
[FB]
**** Intrumentation error ****
[FiE]
