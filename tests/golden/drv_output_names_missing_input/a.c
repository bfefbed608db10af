/* A plain global, which would need only the file-level texts around it. */
int a;
