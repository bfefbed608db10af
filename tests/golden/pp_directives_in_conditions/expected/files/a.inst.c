
[FB]
void f(int a, int b) {
 /* function begin */
[FnB]

  if ([C2/3]) {
#else
      ) {
#endif
    g();
  }
}/* function end */
[FE]

void k(int n) {
 /* function begin */
[FnB]

  for (int i = 0;[C2/3]; i++
#ifdef X
       , g()) {
#else
       ) {
#endif
    g();
  }
}/* function end */
[FE]

void s(int v) {
 /* function begin */
[FnB]

  {
  [SB1]
  switch (v
#ifdef X
      + 1) {
#else
      ) {
#endif
  case 1:
    [DP2]
    g();
  break;
  default:
  	[DP3]
  }
  }
}/* function end */
[FE]

int h(void) {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 

[FiE]
