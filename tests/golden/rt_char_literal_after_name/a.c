/* Quotes touch the return keyword, and the braces inside them must not count as nesting. */
int f(char c) {
  if (c == 'x') return'{';
  return'}';
}
