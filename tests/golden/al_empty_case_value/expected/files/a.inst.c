
[FB]
void f(int x)
{
/* function begin */
[FnB]

    {
    [SB1]
    SELECT(x) {
    WHEN() a();
    break;
    default:
    	[DP2]
    }
    }
}/* function end */
[FE]


[FiE]
