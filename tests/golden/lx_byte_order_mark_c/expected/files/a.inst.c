
[FB]
#include <stdio.h>
int f(void) {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 

[FiE]
