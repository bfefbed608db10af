
[FB]
int f(int e) {
 /* function begin */
[FnB]

  CHECK( {
  [FR]
  return 1 
  });
  {
  [FR]
  return e;
  }
}/* function end */
[FE]

int g(void) {
 /* function begin */
[FnB]

  WRAP({ {
  [FR]
  return 2 
  }})
}/* function end */
[FE]


[FiE]
