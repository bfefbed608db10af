// The << inside decltype is a shift and opens no angle brackets.
template <typename T, typename = decltype(f(T()) << 1)>
int g(T t) { return 0; }
