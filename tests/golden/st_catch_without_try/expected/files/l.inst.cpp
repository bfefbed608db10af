
[FB]
void f()
{
/* function begin */
[FnB]

  TRY { g(); } catch (E e) {
  	[EX2] }
}/* function end */
[FE]


[FiE]
