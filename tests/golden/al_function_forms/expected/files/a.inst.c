
[FB]
FUNCTION_HEAD(int, max, (int a, int b))
/* function begin */
[FnB]

    a++;
}/* function end */
[FE]

DEFINE_FN(int, g)(void);
DEFINE_FN(int, h)(int x) const
{
/* function begin */
[FnB]

    x++;
}/* function end */
[FE]


[FiE]
