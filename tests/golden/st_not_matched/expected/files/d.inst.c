
[FB]
void k(void)
{
/* function begin */
[FnB]

  if IFMAC(a) b();
  else c();
  for EVER x();
}/* function end */
[FE]


[FiE]
