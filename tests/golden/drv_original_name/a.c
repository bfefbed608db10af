/* Same text as b.c, so only the file names tell them apart. */
int a;
