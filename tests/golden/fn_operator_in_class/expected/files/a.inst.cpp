
[FB]
class A {
[CB]
  int operator()(int i) {
  /* function begin */
[FnB]
 {
  [FR]
  return i;
  } }/* function end */
  [FE]
  
[CE]
};

[FiE]
