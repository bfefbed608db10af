/* The blank in the file name must survive into the output name. */
int a;
