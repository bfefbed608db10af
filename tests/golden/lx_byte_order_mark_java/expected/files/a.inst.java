package a;


[FB]
class A {
[CB]
[CE]
}

[FiE]
