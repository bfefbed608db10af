// One head has two bodies; only the first gets the function begin text.
struct S {
  int f() const
#ifdef A
  { return g(1); }
#else
  { return g(2); }
#endif
  int x;
};
