/* Declares b, which tells it from d1/a.c despite the equal file name. */
int b;
