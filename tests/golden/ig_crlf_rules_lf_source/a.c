/* The TRACE line is copied as is, and f still gets its probes. */
TRACE(a);
int f() { return 0; }
