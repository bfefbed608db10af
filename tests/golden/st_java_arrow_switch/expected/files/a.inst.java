
[FB]
class T {
[CB]
  int f(int v) {
  /* function begin */
[FnB]

    {
    [SB2]
    switch (v) {
      case 1, 2 -> { [DP2] g(); }
      default -> { [DP3] h(); }
    }
    }
    {
    [FR]
    return switch (v) { case 1 -> { [DP4] yield  5; } default -> { [DP5] { yield 6; } } };
    }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
