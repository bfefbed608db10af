
[FB]
class T {
[CB]
  void f() {
  /* function begin */
[FnB]

	try { g(); }
	finally
	{
		 h(); }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
