// Numbering restarts in m, then outer resumes at 4/5 after the local class.
void outer(int c) {
if (c) c = 0;
struct L {
void m(int d) {
if (d) d = 1;
}
};
if (c) c = 2;
}
