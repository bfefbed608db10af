/*
 * Classes get [CB] at each depth; the namespace and the union do not.
 */
namespace N {
class C {
class D {
void g() {}
};
};
union U {
void h() {}
};
}
class A::B {
};
