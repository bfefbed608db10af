
// Not even the class head is copied; the error text takes its place.
[FB]
**** Intrumentation error ****
[FiE]
