/* Covers grouped labels, fallthrough, a directive after a label and nesting. */
void s(int x, int y)
{
  switch (x) {
  case 1: case 2: y = 1; break;
  default: y = 0;
  case 3: { y = 3; }
  }
  switch (y) {
  case 4:
#define Z 2
    y = 4;
  case 5:
    switch (x) { case 6: x = 6; }
  }
}
