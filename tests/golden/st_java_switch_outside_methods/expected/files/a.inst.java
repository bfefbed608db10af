
[FB]
class O {
[CB]
  static final int X = f(1) + switch (K) { case 1 -> { [DP2] yield  5; } default -> { [DP3] yield  g(6); } };
  static final int Y = Math.abs(switch (K) { case 1 -> -1; default -> -2; });
  static final Runnable R = () -> { {
  [SB2]
  switch (X) { case 5 -> { [DP4] h(); } default -> { [DP5] }
  }
  } };
  O(int v) {
    this(v, switch (v) { case 0 -> "zero"; default -> "many"; });
  
  /* function begin */
[FnB]
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
