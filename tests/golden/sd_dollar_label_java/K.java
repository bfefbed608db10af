void m() {
  out$er:
  a();
}
