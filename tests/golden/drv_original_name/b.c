/* Its copy must match that of a.c apart from the name. */
int a;
