
[FB]
DECLARE(x)
  int f(void) {
  /* function begin */
[FnB]

  }/* function end */
  [FE]
  
GEN(1)
	static int g(void) {
	/* function begin */
[FnB]

	}/* function end */
	[FE]
	
int k(a)
  int a;
{
/* function begin */
[FnB]

}/* function end */
[FE]


[FiE]
