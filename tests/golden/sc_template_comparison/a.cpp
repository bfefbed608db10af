// In `N < 3>` the first sign compares and the second closes the list.
template <int N, bool = N < 3> struct S {};
template <typename T, typename U = V<T>, bool = sizeof(T) < 4>
int f(T t) { return 1; }
