
// The inner struct gets [CB], while the union and the namespace get none.
[FB]
union U { struct __attribute__((aligned(8))) {
 [CB] int a; [CE]
 } s; };
inline namespace v1 __attribute__((abi_tag("v1"))) { int g() {
 /* function begin */
[FnB]
 {
 [FR]
 return 1;
 } }/* function end */
 [FE]
  }

[FiE]
