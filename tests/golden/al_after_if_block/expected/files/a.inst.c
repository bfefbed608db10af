
[FB]
void f(int a)
{
/* function begin */
[FnB]

    if ([C2/3]) { b(); }
    IF_OK([C4/5]) c();
}/* function end */
[FE]


[FiE]
