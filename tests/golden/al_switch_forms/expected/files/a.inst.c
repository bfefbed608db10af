
[FB]
void f(int x, int y)
{
/* function begin */
[FnB]

    {
    [SB1]
    SELECT(x) {
    WHEN(1) WHEN(2) [DP2]
    f();
    case 3:
        [DP3]
        {
        [SB2]
        SELECT_BLOCK(y)
        WHEN_LABEL(4) : [DP4]
        g();
        OTHERWISE_LABEL:
        	[DP5]
        }
        }
        break;
    OTHERWISE
    	[DP6]
        h();
    }
    }
}/* function end */
[FE]


[FiE]
