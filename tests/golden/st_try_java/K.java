void m() {
  try { a(); } catch (A x) { b(); } finally { c(); }
}
