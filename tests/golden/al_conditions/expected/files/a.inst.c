
[FB]
void f(int a)
{
/* function begin */
[FnB]

    IF_OK([C2/3]) a = 1;
    do { a--; } LOOP_WHILE([C4/5]);
    FOR_RANGE(a = 0,[C6/7], a++) g();
}/* function end */
[FE]


[FiE]
