// The class keyword inside the angle brackets names a parameter, not a type.
template <class T> class V { };
class V<int> { };
