// Macro calls head function bodies, member declarations, an initializer and an enum.
START_TEST(t1) {
}
END_TEST
START_TEST(t2) {
}
TEST(ns::Suite, Name) {
}
DECLARE(S) {
  int x;
};
TABLE(t) { 1, 2 }, *p;
enum MACRO(E) { A, B };
class RE2 {
 public:
  RE2(int x) {
  }
};
Bool
f(int x) {
}
