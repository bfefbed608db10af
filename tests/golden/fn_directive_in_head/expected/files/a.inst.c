
[FB]
int f(a)
#define N 1
int a;
{
/* function begin */
[FnB]
 }/* function end */
 [FE]
 

[FiE]
