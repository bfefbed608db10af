
[FB]
struct S {
[CB]
  int f() const
#ifdef A
  {
  /* function begin */
[FnB]
 {
  [FR]
  return g(1);
  } }/* function end */
  [FE]
  
#else
  { {
  [FR]
  return g(2);
  } }
#endif
  int x;
[CE]
};

[FiE]
