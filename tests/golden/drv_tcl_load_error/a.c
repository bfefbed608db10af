/* Declares a, while b.c declares b, which keeps the two inputs distinct. */
int a;
