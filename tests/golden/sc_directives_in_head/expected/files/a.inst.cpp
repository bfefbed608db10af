
[FB]
struct S
#ifdef A
  : public A
#else
  : public B
#endif
{
[CB]
  int f() {
  /* function begin */
[FnB]
 {
  [FR]
  return 0;
  } }/* function end */
  [FE]
  
[CE]
};

[FiE]
