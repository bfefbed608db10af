
/* Cases and conditions share one count: [DP2], [DP3], then [C4/5] for the if. */
[FB]
void f(int x)
{
/* function begin */
[FnB]

#ifdef A
    {
    [SB1]
    SELECT(x) {
    WHEN(1) [DP2]
    a();
    break;
    default:
    	[DP3]
    }
    }
    if ([C4/5]) { b(); }
#endif
}/* function end */
[FE]


[FiE]
