
[FB]
class S {
[CB]
  int f(int v) {
  /* function begin */
[FnB]

    {
    [SB2]
    switch (v) {
      case 1: [DP2]
      v++;
    break; default:
    	[DP3]
    }
    }
    {
    [SB2]
    switch (v) {
      case 2:
        [DP4]
        {
        [FR]
        return 2;
        }
    default:
    	[DP5]
    }
    }
    {
    [SB2]
    switch (v) {
    default:
    	[DP6]
    }
    }
    {
    [FR]
    return v;
    }
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
