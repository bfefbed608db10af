
[FB]
void f()
{
/* function begin */
[FnB]

    a() BARE 
    b() BARE ();
    NOTHING()  c();
    NO_PARAMS_IF (x) d();
}/* function end */
[FE]


[FiE]
