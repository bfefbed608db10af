
[FB]
class C {
[CB]
  Object f(int v) {
  /* function begin */
[FnB]

    Object o = (Object) switch (v) { case 1 -> { [DP2] yield  "a"; } default -> { [DP3] yield  "b"; } };
    if ([C4/5]) {
    [SB2]
    switch (v) { case 1 -> { [DP6] g(); } default -> { [DP7] h(); } }
    }
    {
    [FR]
    return (Comparable<?>) (switch (v) { case 2 -> { [DP8] yield  "c"; } default -> { [DP9] yield  o; } });
    }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
