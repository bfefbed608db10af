// The base list stands between the name and the brace that opens A.
class A : public B { void f() {} };
