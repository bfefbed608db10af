// A qualified name and an unnamed parameter still make a function head.
int ns::C::m(int) {
}
