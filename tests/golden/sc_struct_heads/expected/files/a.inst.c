
/* [CB] goes to the unnamed struct, and f is copied without [FnB]. */
[FB]
struct {
[CB] int x; [CE]
 } s;
struct S *p;
struct S f(void) {
}

[FiE]
