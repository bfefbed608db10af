// Macro lines before or after a head must not hide the function body.
GEN(1)
GEN(2)
int main() { return 0; }
void h()
    EXCLUDES(mu) {
}
void fatal(int)
NORETURN
{
}
#ifdef X
TYPES(DEFINE_FLAG)
#endif
