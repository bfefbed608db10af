// DECLARE(A) lacks a semicolon, but [CE] must still precede the closing brace.
class A {
  DECLARE(A)
};
void g() { }
