// The first () belongs to the name; the second pair holds the parameters.
class A {
  int operator()(int i) { return i; }
};
