class R {
  static final int F = switch (K) { case 1 -> 10; default -> 20; };
  IntUnaryOperator u = x -> switch (x) { case 0 -> 1; default -> x; };
  int f(int v, E e, String s) {
    switch (v) {
      case 1, 2 -> g();
      case 3 -> { g(); }
      case 4 -> throw new X();
      case 5 -> v = switch (e) { case A -> 0; default -> 1; };
    }
    int y = switch (e) {
      case A -> {
        yield 1;
      }
      case B ->throw new X();
      case C ->v;
    };
    return h(switch (s) { case "a,b", "c" -> 1; default -> 2; });
  }
  void k(E e) {
    switch (e) {
      case A -> {}
      default -> {}
    }
  }
  Object p(Object o) {
    return switch (o) { case String t -> t; default -> o; };
  }
}
