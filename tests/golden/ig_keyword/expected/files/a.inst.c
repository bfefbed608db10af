
[FB]
int f(int a) {
 /* function begin */
[FnB]

    try(a);
    {
    [FR]
    return a;
    }
}/* function end */
[FE]


[FiE]
