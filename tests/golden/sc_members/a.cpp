// The initializer list comes before the body, whose brace follows y(2).
class F {
public:
F() : x(1), y(2) {}
int operator()(int a) { return a; }
int x, y;
};
