/* The content is valid and plain, leaving the outcome to the command line. */
int a;
