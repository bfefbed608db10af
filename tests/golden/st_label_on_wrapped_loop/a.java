class L {
  void f(int[][] rows) {
    outer: for (int[] r : rows) {
      continue outer;
    }
    inner: for (;;) break inner;
  }
}
