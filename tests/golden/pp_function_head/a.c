#ifdef A
void f(int a) {
#else
void f() {
#endif
if (a) a = 1;
}
int g;
