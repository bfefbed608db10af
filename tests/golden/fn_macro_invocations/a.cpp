GEN(1)
GEN(2)
int main() { return 0; }
void h()
    EXCLUDES(mu) {
}
#ifdef X
TYPES(DEFINE_FLAG)
#endif
