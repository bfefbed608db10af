class T {
void f() { g(new); }
}
