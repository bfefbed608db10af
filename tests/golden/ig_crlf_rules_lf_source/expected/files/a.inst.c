
[FB]
TRACE(a);
int f() {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 

[FiE]
