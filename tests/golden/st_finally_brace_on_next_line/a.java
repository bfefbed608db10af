class T {
  void f() {
	try { g(); }
	finally
	{ h(); }
  }
}
