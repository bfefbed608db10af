// Attribute parentheses must not be taken for the parameters of a function.
union U { struct __attribute__((aligned(8))) { int a; } s; };
inline namespace v1 __attribute__((abi_tag("v1"))) { int g() { return 1; } }
