
[FB]
class T {
[CB]
  int f(int v) {
  /* function begin */
[FnB]

    switch (v) {
      case 1, 2 -> g();
      default -> h();
    }
    {
    [FR]
    return switch (v) { case 1 -> 5; default -> { yield 6; } };
    }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
