/* h and k share one body; g adds a label and f a condition. */
int g(int c) {
lab:
  x();
  return c;
}
int f(int c) {
  if (c)
    return 1;
  return 0;
}
int h(int c) {
  x();
  return c;
}
int k(int c) {
  x();
  return c;
}
