
[FB]
#if defined(A) \
    && defined(B)
int x;
#endif
#elif C \
  || D
int g(void) {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 

[FiE]
