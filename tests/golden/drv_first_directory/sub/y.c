/* Its copy is expected in the same directory, as sub/y.inst.c. */
int a;
