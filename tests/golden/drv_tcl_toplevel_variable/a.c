/* One global is enough to call for the file-level probe texts. */
int a;
