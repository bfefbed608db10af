package a.b; // the package

[FB]
#define X 1
class A {
[CB]
[CE]
}

[FiE]
