/* Tries a switch with an unbraced body and an empty one. */
void t(int x)
{
  switch (x) x = 1;
  case 2: x = 2;
  switch (x) { }
}
