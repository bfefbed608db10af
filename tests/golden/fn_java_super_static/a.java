void m(int x) {
    super(x);
    int y;
}
static {
  z = 1;
}
static int w;
