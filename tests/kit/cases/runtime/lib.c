/* A shared library that main.c opens, calls and closes. */
#ifdef __cplusplus
extern "C" int lib_pick(int x);
#endif

int lib_pick(int x) {
  if (x > 2) /*@big*/
    return 1; /*@r_one*/
  return 0; /*@r_zero*/
}
