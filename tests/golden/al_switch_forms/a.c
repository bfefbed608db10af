void f(int x, int y)
{
    SELECT(x) {
    WHEN(1) WHEN(2) f();
    case 3:
        SELECT_BLOCK(y)
        WHEN_LABEL(4) : g();
        OTHERWISE_LABEL:
        }
        break;
    OTHERWISE
        h();
    }
}
