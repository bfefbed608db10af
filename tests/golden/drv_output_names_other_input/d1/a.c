/* Declares a where d2/a.c declares b, so a mix-up would show. */
int a;
