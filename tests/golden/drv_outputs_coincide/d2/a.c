/* The b here would reveal this text if it reached d1/a.inst.c. */
int b;
