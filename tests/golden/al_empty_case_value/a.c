/* WHEN() with no value gets no probe, so the added default takes [DP2]. */
void f(int x)
{
    SELECT(x) {
    WHEN() a();
    }
}
