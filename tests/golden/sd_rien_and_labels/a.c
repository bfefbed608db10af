/* The breaks outside a switch, the labels and the ?: get no probe. */
void f(int n) {
  x();
  break;
  break ;
lab:
  n = n ? 1 : 2;
}
out: y;
