// Both base clauses lead to one brace, so S opens just once.
struct S
#ifdef A
  : public A
#else
  : public B
#endif
{
  int f() { return 0; }
};
