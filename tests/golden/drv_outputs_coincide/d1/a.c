/* Shares its file name with d2/a.c; the variable tells the two apart. */
int a;
