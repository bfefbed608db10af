FUNCTION_HEAD(int, max, (int a, int b))
    a++;
}
DEFINE_FN(int, g)(void);
DEFINE_FN(int, h)(int x) const
{
    x++;
}
