
[FB]
class T {
[CB]
void f() {
 /* function begin */
[FnB]
 g(new); }/* function end */
 [FE]
 
[CE]
}

[FiE]
