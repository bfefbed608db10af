package a.b;


[FB]
class A extends B implements C {
[CB]
[CE]
}
class D implements I {
[CB]
[CE]
}

[FiE]
