// Nests a compile-time if, which gets no counters, in a runtime one.
int f(int a) {
  if (a) {
    if constexpr (sizeof(int) == 4) a = 1; else a = 2;
  }
  return a;
}
