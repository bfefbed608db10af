/* After `x--;` the return is unguarded, so its added block stands apart. */
int f(int x) {
  if (x > 1) { x++; return x; }
  if (x) x--; return x;
}
int g(int x) {
  while (x) { x--; switch (x) { default: x--; } }
  return x;
}
