
[FB]
void m(int x) {
    super(x);
    
    /* function begin */
[FnB]
    int y;
}/* function end */
[FE]

static { /* function begin */
[FnB]

  z = 1;
}/* function end */
[FE]

static int w;

[FiE]
