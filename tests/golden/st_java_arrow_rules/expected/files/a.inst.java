
[FB]
class R {
[CB]
  static final int F = switch (K) { case 1 -> { [DP2] yield  10; } default -> { [DP3] yield  20; } };
  IntUnaryOperator u = x -> switch (x) { case 0 -> { [DP4] yield  1; } default -> { [DP5] yield  x; } };
  int f(int v, E e, String s) {
  /* function begin */
[FnB]

    {
    [SB2]
    switch (v) {
      case 1, 2 -> { [DP6] g(); }
      case 3 -> { [DP7] { g(); } }
      case 4 -> { [DP8] throw new X(); }
      case 5 -> { [DP9] v = switch (e) { case A -> { [DP10] yield  0; } default -> { [DP11] yield  1; } }; }
    default -> { [DP12] }
    }
    }
    int y = switch (e) {
      case A -> { [DP13] {
        yield 1;
      } }
      case B -> { [DP14]throw new X(); }
      case C -> { [DP15] yield v; }
    };
    {
    [FR]
    return h(switch (s) { case "a,b", "c" -> { [DP16] yield  1; } default -> { [DP17] yield  2; } });
    }
  }/* function end */
  [FE]
  
  void k(E e) {
  /* function begin */
[FnB]

    {
    [SB2]
    switch (e) {
      case A -> { [DP2] {} }
      default -> { [DP3] {} }
    }
    }
  }/* function end */
  [FE]
  
  Object p(Object o) {
  /* function begin */
[FnB]

    {
    [FR]
    return switch (o) { case String t -> t; default -> o; };
    }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
