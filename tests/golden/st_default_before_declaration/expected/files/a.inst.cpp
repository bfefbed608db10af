
// [DP4] sits before l to avoid crossing its initialization; z has no initializer, so [DP6] can
// come at the end.
[FB]
int f(int v) {
 /* function begin */
[FnB]

  {
  [SB1]
  switch (v) {
  case 1:
    [DP2]
    {
    [FR]
    return 7;
    }
  case 3:
    [DP3]
    if (false) { default:
    	[DP4]
    break; }
    std::string l = "abc";
    {
    [FR]
    return l.size();
    }
  }
  }
  {
  [SB1]
  switch (v) { case 5: [DP5]
  int z; z = v; break; break;
  default:
  	[DP6]
  }
  }
  {
  [FR]
  return 0;
  }
}/* function end */
[FE]


[FiE]
