package a.b; // the package
#define X 1
class A {
}
