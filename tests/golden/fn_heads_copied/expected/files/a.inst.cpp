
// Everything is copied unchanged, even the old-style f with its empty braces.
[FB]
int max(int a, int b);
Handler (*fp)(int);
void f() const = 0;
int f(a, b) int a; char *b; { }
int x = g(1), y;

[FiE]
