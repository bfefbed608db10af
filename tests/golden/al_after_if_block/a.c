/* The macro condition after the braced if takes the next numbers, 4/5. */
void f(int a)
{
    if (a) { b(); }
    IF_OK(a > 1) c();
}
