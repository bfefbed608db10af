/* With no semicolon, the added block must close before the parenthesis or brace. */
int f(int e) {
  CHECK( return 1 );
  return e;
}
int g(void) {
  WRAP({ return 2 })
}
