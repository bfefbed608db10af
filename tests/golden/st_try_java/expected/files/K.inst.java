
[FB]
void m() {
 /* function begin */
[FnB]

  try { a(); } catch (A x) {
  	[EX2] b(); } finally {
  	 c(); }
}/* function end */
[FE]


[FiE]
