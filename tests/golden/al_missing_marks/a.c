/* SELECT needs its brace and WHEN_LABEL its colon; without them both stay plain text. */
DEFINE_FN(int, k) = 0;
void f(int x)
{
    SELECT(x) y();
    switch (x) {
    WHEN_LABEL(1) y();
    }
}
