/* Only IF_OK with exactly one argument becomes a condition, the nested call included. */
void f(int a)
{
    p = IF_OK;
    IF_OK(a, 1) x();
    NOTHING(a, b);
    NOTHING;
    IF_OK(IF_OK(a)) y();
}
