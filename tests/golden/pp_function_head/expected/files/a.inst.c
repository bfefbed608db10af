
[FB]
#ifdef A
void f(int a) {
 /* function begin */
[FnB]

#else
void f() {
#endif
if ([C2/3]) a = 1;
}/* function end */
[FE]

int g;

[FiE]
