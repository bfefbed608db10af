/* The line must equal the source in d1, with no marker added. */
int a;
