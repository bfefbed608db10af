/* Chains and nests if/else, with a directive before one else. */
int h(int a, int b)
{
  if (a) a = 1; else if (b) a = 2; else a = 3;
  if (a) if (b) a = 4; else a = 5;
  if (a) {
    b = 1;
  } /* c */
#define Q 1
  else {
    b = 2;
  }
  return a;
}
