/* Its copy is expected next to it, as x.inst.c. */
int a;
