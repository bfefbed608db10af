
[FB]
int f(int x) {
 /* function begin */
[FnB]

  if ([C2/3]) { x++; {
  [FR]
  return x;
  } }
  if ([C4/5]) x--; ;{
  [FR]
  return x;
  }
}/* function end */
[FE]

int g(int x) {
 /* function begin */
[FnB]

  while ([C2/3]) { x--; {
  [SB2]
  switch (x) { default:
  	[DP4] x--; }
  } }
  {
  [FR]
  return x;
  }
}/* function end */
[FE]


[FiE]
