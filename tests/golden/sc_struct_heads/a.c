/* Only the unnamed struct has members; the other lines merely use S. */
struct { int x; } s;
struct S *p;
struct S f(void) {
}
