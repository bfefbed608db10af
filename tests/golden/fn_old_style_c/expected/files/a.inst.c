
[FB]
int f(a, b) int a; char *b; {
 /* function begin */
[FnB]
 }/* function end */
 [FE]
 

[FiE]
