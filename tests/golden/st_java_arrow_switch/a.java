class T {
  int f(int v) {
    switch (v) {
      case 1, 2 -> g();
      default -> h();
    }
    return switch (v) { case 1 -> 5; default -> { yield 6; } };
  }
}
