
[FB]
class S {
[CB]
  int f(int v) {
  /* function begin */
[FnB]

    int x = switch (v) { case 1: [DP2]
    yield 5; default:
    	[DP3] yield 0; };
    {
    [FR]
    return switch (v) {
    case 2:
      [DP4]
      yield x;
    default:
    	[DP5]
      yield 1;
    };
    }
  }/* function end */
  [FE]
  
  void g(int v) {
  /* function begin */
[FnB]

    {
    [SB2]
    switch (v) { case 1: [DP2]
    h(); break; default:
    	[DP3]
    }
    }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
