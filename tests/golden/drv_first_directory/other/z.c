/* Its copy is expected as sub/z.inst.c, outside its own directory. */
int a;
