/* The guarded return and its probe need one block, or the probe runs unguarded. */
int f(int c) {
  if (c)
    return 1;
  return 0;
}
