/* Macro calls without semicolons stand directly before indented and old-style function heads. */
DECLARE(x)
  int f(void) {
  }
GEN(1)
	static int g(void) {
	}
int k(a)
  int a;
{
}
