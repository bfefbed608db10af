class S {
  int f(int v) {
    int x = switch (v) { case 1: yield 5; default: yield 0; };
    return switch (v) {
    case 2:
      yield x;
    default:
      yield 1;
    };
  }
  void g(int v) {
    switch (v) { case 1: h(); }
  }
}
