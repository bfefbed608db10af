/* With no switch around them, WHEN and OTHERWISE are copied without probes. */
void f(int x)
{
    WHEN(1) a();
    OTHERWISE b();
}
