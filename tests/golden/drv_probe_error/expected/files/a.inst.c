
<TCL_ERROR>
int a;

/* The end text still follows, although <TCL_ERROR> stands where [FB] would. */
[FiE]
