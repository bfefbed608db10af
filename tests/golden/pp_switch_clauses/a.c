/* One switch opens in two clauses, another closes in two; nesting must hold. */
void f(int x) {
#ifdef A
switch (x) {
#else
switch (x + 1) {
#endif
case 1: x = 2;
}
switch (x) {
case 1: x = 3;
#ifdef A
}
#else
}
#endif
#ifdef B
switch (x) {
#endif
case 2: x = 4;
}
}
