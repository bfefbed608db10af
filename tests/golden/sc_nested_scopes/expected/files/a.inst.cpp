
[FB]
namespace N {
class C {
[CB]
class D {
[CB]
void g() {
 /* function begin */
[FnB]
}/* function end */
 [FE]
 
[CE]
};
[CE]
};
union U {
void h() {
 /* function begin */
[FnB]
}/* function end */
 [FE]
 
};
}
class A::B {
[CB]
[CE]
};

[FiE]
