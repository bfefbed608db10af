
[FB]
START_TEST(t1) {
 /* function begin */
[FnB]

}/* function end */
[FE]

END_TEST
START_TEST(t2) {
 /* function begin */
[FnB]

}/* function end */
[FE]

TEST(ns::Suite, Name) {
 /* function begin */
[FnB]

}/* function end */
[FE]

DECLARE(S) {
  int x;
};
TABLE(t) { 1, 2 }, *p;
enum MACRO(E) { A, B };
class RE2 {
[CB]
 public:
  RE2(int x) {
  /* function begin */
[FnB]

  }/* function end */
  [FE]
  
[CE]
};
Bool
f(int x) {
 /* function begin */
[FnB]

}/* function end */
[FE]


[FiE]
