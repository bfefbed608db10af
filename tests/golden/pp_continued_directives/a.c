/*
 * A backslash carries the directive on, so `&& defined(B)` is not code.
 */
#if defined(A) \
    && defined(B)
int x;
#endif
#elif C \
  || D
int g(void) { return 0; }
