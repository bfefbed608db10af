
[FB]
class K {
[CB]
int namespace, struct;
int f() {
 /* function begin */
[FnB]
 {
 [FR]
 return namespace;
 } }/* function end */
 [FE]
 
int g(int extern) {
 /* function begin */
[FnB]

  if ([C2/3]) {
  [FR]
  return struct;
  }
  {
  [FR]
  return operator(extern);
  }
}/* function end */
[FE]

int operator(int delete) {
 /* function begin */
[FnB]
 {
 [FR]
 return delete;
 } }/* function end */
 [FE]
 
[CE]
}

[FiE]
