/* The dollar sign is part of the label, which must stay in one piece. */
void f(int n) {
  goto a$b;
a$b:
  n = 1;
}
