/* FOR_RANGE has its middle argument replaced, while IF_OK and LOOP_WHILE have their only one. */
void f(int a)
{
    IF_OK (a > 0) a = 1;
    do { a--; } LOOP_WHILE(a > 1);
    FOR_RANGE(a = 0, a < 9, a++) g();
}
