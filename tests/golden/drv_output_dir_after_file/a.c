/* Its copy is expected two directories down, as out/deep/a.inst.c. */
int a;
