
[FB]
void f(int x)
{
/* function begin */
[FnB]

    WHEN(1) a();
    OTHERWISE b();
}/* function end */
[FE]


[FiE]
