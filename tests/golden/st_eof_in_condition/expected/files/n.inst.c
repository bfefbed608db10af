
[FB]
void f(int a) {
 /* function begin */
[FnB]
 **** Intrumentation error ****
[FiE]
