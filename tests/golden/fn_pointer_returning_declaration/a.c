/* The semicolon ends g as a declaration, so struct P is not its body. */
void (*g(int a, const char *b))(void);
struct P {
  int x;
};
int h(void) { return 1; }
