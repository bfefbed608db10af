// The range for sits in a lambda that initializes f at file scope.
auto f = [](int* v) { for (int x : w) v[x] = 0; };
int g;
