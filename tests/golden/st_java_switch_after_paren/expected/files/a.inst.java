
[FB]
class K {
[CB]
  Object f(int k, Object a) {
  /* function begin */
[FnB]

    Object o = (Object) switch (k) { case 1 -> { [DP2] yield  a; } default -> { [DP3] yield  "b"; } };
    if ([C4/5]) {
    [SB2]
    switch (k) { case 1 -> { [DP6] g(); } default -> { [DP7] h(); } }
    }
    while ([C8/9]) {
    [SB2]
    switch (k) { case 1: [DP10]
    k = 2; break; default:
    	[DP11] k = 0; }
    }
    {
    [FR]
    return (Comparable<?>) switch (k) {
    case 2:
      [DP12]
      yield (int) switch (k) { case 3 -> { [DP13] yield  3L; } default -> { [DP14] yield  4L; } };
    default:
    	[DP15]
      yield o;
    };
    }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
