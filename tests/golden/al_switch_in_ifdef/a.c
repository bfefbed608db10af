/* The macro switch opens and closes inside the #ifdef, before the if. */
void f(int x)
{
#ifdef A
    SELECT(x) {
    WHEN(1) a();
    }
    if (x) { b(); }
#endif
}
