
[FB]
void (*g(int a, const char *b))(void);
struct P {
[CB]
  int x;
[CE]
};
int h(void) {
 /* function begin */
[FnB]
 {
 [FR]
 return 1;
 } }/* function end */
 [FE]
 

[FiE]
