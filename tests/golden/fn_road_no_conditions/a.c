/* Only the return is wrapped, which leaves b in scope for it. */
int f(int a) {
  int b = a;
  g(b);
  return b;
}
