
[FB]
void f(int a)
{
/* function begin */
[FnB]

    p = IF_OK;
    IF_OK(a, 1) x();
    NOTHING(a, b);
    NOTHING;
    IF_OK([C2/3]) y();
}/* function end */
[FE]


[FiE]
