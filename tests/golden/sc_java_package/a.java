package a.b;

class A extends B implements C {
}
class D implements I {
}
