
[FB]
void outer(int c) {
 /* function begin */
[FnB]

if ([C2/3]) c = 0;
struct L {
[CB]
void m(int d) {
 /* function begin */
[FnB]

if ([C2/3]) d = 1;
}/* function end */
[FE]

[CE]
};
if ([C4/5]) c = 2;
}/* function end */
[FE]


[FiE]
