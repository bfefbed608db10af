
/* Copying stops after the return type, as the parameter list never closes. */
[FB]
int **** Intrumentation error ****
[FiE]
