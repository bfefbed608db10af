/* Each head closes and opens its brace once per clause; h must still be found afterwards. */
void f(int a, int b) {
  if (a
#ifdef X
      && b) {
#else
      ) {
#endif
    g();
  }
}
void k(int n) {
  for (int i = 0; i < n; i++
#ifdef X
       , g()) {
#else
       ) {
#endif
    g();
  }
}
void s(int v) {
  switch (v
#ifdef X
      + 1) {
#else
      ) {
#endif
  case 1:
    g();
  }
}
int h(void) { return 0; }
