
/* WHEN_LABEL(1) spends no number here, so the added default gets [DP2]. */
[FB]
DEFINE_FN(int, k) = 0;
void f(int x)
{
/* function begin */
[FnB]

    SELECT(x) y();
    {
    [SB1]
    switch (x) {
    WHEN_LABEL(1) y();
    break;
    default:
    	[DP2]
    }
    }
}/* function end */
[FE]


[FiE]
