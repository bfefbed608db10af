/* Same text as c2.c, so both copies must come out alike. */
int a;
