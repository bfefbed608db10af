/* DECLARE(x) has no semicolon, yet f must still be found as a function. */
DECLARE(x)
int f(void) {
  return 0;
}
