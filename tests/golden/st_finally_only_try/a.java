class T {
  void f() {
    try { try { g(); } finally { h(); } } catch (E e) { }
  }
}
