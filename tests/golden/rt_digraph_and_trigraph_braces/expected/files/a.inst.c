
[FB]
int f(int a) <%
 /* function begin */
[FnB]
 if ([C2/3]) {
 [FR]
 return 1;
 } {
 [FR]
 return 0;
 } %>/* function end */
 [FE]
 
int g(int a) ??<
 /* function begin */
[FnB]
 {
 [FR]
 return a;
 } ??>/* function end */
 [FE]
 
int h(int a??(??)) ??<
 /* function begin */
[FnB]
 {
 [FR]
 return a??(0??);
 } ??>/* function end */
 [FE]
 

[FiE]
