/* BARE leaves the parentheses after it alone, and NO_PARAMS_IF marks no condition. */
void f()
{
    a() BARE
    b() BARE();
    NOTHING() c();
    NO_PARAMS_IF (x) d();
}
