class O {
  static final int X = f(1) + switch (K) { case 1 -> 5; default -> g(6); };
  static final int Y = Math.abs(switch (K) { case 1 -> -1; default -> -2; });
  static final Runnable R = () -> { switch (X) { case 5 -> h(); } };
  O(int v) {
    this(v, switch (v) { case 0 -> "zero"; default -> "many"; });
  }
}
