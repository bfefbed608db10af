
[FB]
class T {
[CB]
  void f() {
  /* function begin */
[FnB]

    try { try { g(); } finally {
    	 h(); } } catch (E e) {
    	[EX2] }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
