/* Hides the parentheses of if and for behind macros, leaving nothing counted. */
void k(void)
{
  if IFMAC(a) b();
  else c();
  for EVER x();
}
