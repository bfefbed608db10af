
[FB]
class F {
[CB]
public:
F() : x(1), y(2) {
 /* function begin */
[FnB]
}/* function end */
 [FE]
 
int operator()(int a) {
 /* function begin */
[FnB]
 {
 [FR]
 return a;
 } }/* function end */
 [FE]
 
int x, y;
[CE]
};

[FiE]
