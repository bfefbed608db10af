
[FB]
EXPORT() class X {
 [CB] int f() {
 /* function begin */
[FnB]
 {
 [FR]
 return 1;
 } }/* function end */
 [FE]
  [CE]
 };
#define M(t)
M(int)
  __extension__
  M(long)
  struct S
  {
  [CB]
  [CE]
  };

[FiE]
